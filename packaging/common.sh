# What packaging/release, packaging/verify, bench/run and .ci/run share: the
# target table, how a Linux program of the release is built, what a release
# holds, the tools they need, and wine.
# Sourced, with $top set to the source tree.
# shellcheck shell=bash
top=${top:?set top to the source tree before sourcing packaging/common.sh}

# The version, from project() in CMakeLists.txt.
version() {
    sed -n 's/^project(spantally VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt"
}

# The Linux targets (packaging/targets), read once, by packaging/targets.py
# alone: tnames, their names in order; T_FIELD[NAME], each field by name (a
# misspelt field or name is an unbound variable, never an empty loop).
# (declared here too, so that shellcheck knows them; the scripts that source
# this file read those it does not)
tnames=()
# shellcheck disable=SC2034
declare -A T_name T_triplet T_deb T_rpm T_qemu T_cpu T_pie T_elf T_cflags T_libs
tbl=$(python3 "$top/packaging/targets.py" bash) || exit 1
eval "$tbl"

# native TRIPLET: TRIPLET is this machine's own, built without a cross compiler.
native() {
    [ "$1" = "$(gcc -dumpmachine)" ]
}

# linuxargs NAME [CXXFLAGS]: the CMake arguments that build the program of target NAME as
# the release ships it: static, a static PIE where the table says so, and
# hardened as distributions build theirs; where its libraries are Debian's
# own for its CPU, with those that packaging/release unpacks in $LIBROOTS/DEB.
linuxargs() {
    local name=$1 triplet=${T_triplet[$1]} deb=${T_deb[$1]} pie=${T_pie[$1]} cflags=${T_cflags[$1]}
    local libs=${T_libs[$1]}
    local cxx="${2:+$2 }-fstack-protector-strong -D_FORTIFY_SOURCE=3 -fstack-clash-protection"
    [ "$cflags" = - ] || cxx+=" $cflags"
    printf '%s\n' -DSPANTALLY_STATIC=ON "-DCMAKE_CXX_FLAGS=$cxx" \
        "-DCMAKE_EXE_LINKER_FLAGS=-Wl,-z,relro,-z,now,-z,noexecstack"
    [ "$pie" = no ] || printf '%s\n' -DSPANTALLY_STATIC_PIE=ON
    native "$triplet" ||
        printf '%s\n' -DCMAKE_TOOLCHAIN_FILE=cmake/linux-cross.cmake "-DTRIPLET=$triplet"
    [ "$libs" != debian ] || printf '%s\n' "-DLIBROOT=$LIBROOTS/$deb"
}

# The Debian release the release builds against and its GCC's major
# version: the names that change together when it moves on.
# shellcheck disable=SC2034 # (.ci/run's, for the root it builds the Debian package in)
debrel=bookworm
gccver=12
llvmver=14
export SPANTALLY_GCC=$gccver # (for packaging/records.py)
# The Debian packages that hold the static C library and GCC runtime.
libpkgs=(libc6-dev "libstdc++-$gccver-dev" "libgcc-$gccver-dev")

# linked TRIPLET LIBS: what the program of a target links in statically, one
# "SOURCE VERSION" a line: the Debian source packages of its C library and
# GCC runtime. packaging/release fetches Debian's own packages for a CPU at
# exactly this machine's versions, so they are the host's.
linked() {
    case $2 in
    host | debian)
        dpkg-query -W -f='${source:Package} ${source:Version}\n' "${libpkgs[@]}"
        ;;
    cross)
        local deb
        deb=$(dpkg -S "$(realpath "$("$1-g++" -print-file-name=libc.a)")" | sed 's/: .*//')
        # (libc6-dev-ARCH-cross and libstdc++-12-dev-ARCH-cross say what
        # they were built from)
        builtfrom "$deb" glibc
        builtfrom "${deb/libc6-dev/libstdc++-$gccver-dev}" "gcc-$gccver"
        ;;
    esac | sort -u
}

# builtfrom PACKAGE SOURCE: "SOURCE VERSION", as the installed PACKAGE's
# Built-Using names SOURCE.
builtfrom() {
    dpkg-query -W -f='${Built-Using}\n' "$1" | tr ',' '\n' |
        sed -n "s/^ *\($2\) (= \(.*\))\$/\1 \2/p"
}

# builtusing TRIPLET LIBS: linked's sources as Debian's Built-Using field,
# written as the release writes it (packaging/records.py).
builtusing() {
    local rec
    rec=$(linked "$1" "$2" | python3 "$top/packaging/records.py" record target linux)
    python3 "$top/packaging/records.py" builtusing /dev/stdin <<<"$rec"
}

# winlinked: the same for the Windows program: the mingw-w64 runtime and
# GCC's runtime for it.
winlinked() {
    local p pkgs=()
    for p in libmsvcrt.a libstdc++.a; do
        p=$(realpath "$(x86_64-w64-mingw32-g++ -print-file-name=$p)")
        pkgs+=("$(dpkg -S "$p" | sed 's/: .*//')")
    done
    dpkg-query -W -f='${source:Package} ${source:Version}\n' "${pkgs[@]}" | sort -u
}

# wasmlinked: what the WebAssembly program links in, one "SOURCE VERSION" a
# line: the Debian source packages of its C library and C++ runtime.
wasmlinked() {
    local p pkgs=()
    for p in libc.a libc++.a libc++abi.a; do
        pkgs+=("$(dpkg -S "$(realpath "$("clang++-$llvmver" --target=wasm32-wasi -print-file-name=$p)")" | sed 's/: .*//')")
    done
    pkgs+=("$(dpkg -S "$(realpath "$("clang++-$llvmver" --target=wasm32-wasi -print-libgcc-file-name)")" | sed 's/: .*//')")
    dpkg-query -W -f='${source:Package} ${source:Version}\n' "${pkgs[@]}" | sort -u
}

# aptindex: a package index of the release's own, for Debian's archive: the
# machine's sources, with their source packages too. Nothing of the system's
# apt changes.
# aptindex DIR: in DIR; apt-get's options for it in aptopts.
aptindex() {
    local apt=$1 f name
    mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/parts" "$apt/prefs"
    for f in /etc/apt/sources.list.d/*.sources; do
        [ ! -e "$f" ] || sed 's/^Types: deb$/Types: deb deb-src/' "$f" >"$apt/parts/${f##*/}"
    done
    { sed -n 's/^deb \(.*\)/deb \1\ndeb-src \1/p' /etc/apt/sources.list 2>/dev/null || true; } >"$apt/sources.list"
    : >"$apt/status"
    aptopts=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/parts"
        -o "Dir::Etc::Preferences=$apt/none" -o "Dir::Etc::PreferencesParts=$apt/prefs"
        -o "Dir::State::Lists=$apt/lists" -o "Dir::State::status=$apt/status" -o "Dir::Cache=$apt/cache"
        -o Debug::NoLocking=1 -o APT::Sandbox::User=root -o "APT::Architecture=$(dpkg --print-architecture)")
    for name in "${tnames[@]}"; do
        [ "${T_libs[$name]}" != debian ] || aptopts+=(-o "APT::Architectures::=${T_deb[$name]}")
    done
    # (once a folder: a mirror caught in the middle of a sync fails an
    # index now and then)
    [ ! -e "$apt/updated" ] || return 0
    for _ in 1 2 3; do
        apt-get "${aptopts[@]}" -qq update >"$apt/update.log" 2>&1 && touch "$apt/updated" && break
        sleep 5
    done
}

# aptget DIR ARGS...: apt-get ARGS with the index aptindex makes in DIR.
aptget() {
    aptindex "$1"
    apt-get "${aptopts[@]}" "${@:2}"
}

# The release's containers, each made by one routine here, which
# packaging/verify runs again on a container's members to compare the bytes.
# settled TIME PATH...: every file dated TIME, and nothing writable but by
# its owner.
settled() {
    local t=$1
    shift
    chmod -R u+rwX,go=rX "$@"
    find "$@" -exec touch -h -d "@$t" {} +
}
# mktar PARENT DIR TIME: PARENT/DIR as an uncompressed tar with DIR as its
# top folder, every entry root's and dated TIME.
mktar() {
    settled "$3" "$1/$2"
    tar -C "$1" --sort=name --owner=0 --group=0 --numeric-owner --format=gnu -cf - "$2"
}
# mktgz PARENT DIR FILE TIME: the same, gzip'd, as FILE.
mktgz() {
    mktar "$1" "$2" "$4" | gzip -9n >"$3"
}
# mkzip PARENT DIR FILE TIME: PARENT/DIR as a zip, its files in name order.
mkzip() {
    settled "$4" "$1/$2"
    (cd "$1" && find "$2" -type f | sort | zip -q -X -9 "$3" -@)
}
# mkfiletgz PARENT DIR FILE TIME: the files of PARENT/DIR alone (no folder
# entry), by name, in a .tar.gz as FILE: an npm package.
mkfiletgz() {
    settled "$4" "$1/$2"
    (cd "$1" && find "$2" -type f | LC_ALL=C sort |
        tar --no-recursion --owner=0 --group=0 --numeric-owner --format=gnu -T - -cf -) | gzip -9n >"$3"
}
# mkdebpkg ROOT FILE TIME: the Debian package of ROOT (its files and DEBIAN).
mkdebpkg() {
    settled "$3" "$1"
    # (its ar members dated TIME too)
    SOURCE_DATE_EPOCH=$3 dpkg-deb --root-owner-group -Zxz -z9 --threads-max=1 --build "$1" "$2" >/dev/null
}

# srctar COMMIT VER: the source of COMMIT as the release's tarball holds it,
# an uncompressed tar with spantally-VER as its top folder.
srctar() {
    git -C "$top" -c tar.umask=022 archive --format=tar --prefix="spantally-$2/" "$1"
}

# What a release made with --only holds besides its Linux targets (the
# targets above): the Windows programs, the WebAssembly program with its npm
# package and web page, and the source tarball.
relwin=yes relwasm=yes relsrc=yes

# relfiles VER: every file of release VER but SHA256SUMS, sorted.
relfiles() {
    local v=$1 name
    {
        printf '%s\n' "spantally-$v.buildinfo" "spantally-$v.cdx.json" "spantally-$v-records.json"
        [ $relsrc = no ] || printf '%s\n' "spantally-$v.tar.gz"
        [ $relwin = no ] || printf '%s\n' "spantally-$v-x86_64-windows.zip" "spantally-$v-x86_64-windows.msi"
        [ $relwasm = no ] || printf '%s\n' "spantally-$v-wasi.wasm" "spantally-$v-npm.tgz" "spantally-$v.html"
        [ ${#tnames[@]} = 0 ] || printf '%s\n' "spantally-$v-third-party-source.tar"
        for name in "${tnames[@]}"; do
            printf '%s\n' "spantally-$v-$name-linux.tar.gz" "spantally_${v}_${T_deb[$name]}.deb" \
                "spantally-$v-1.${T_rpm[$name]}.rpm"
        done
    } | LC_ALL=C sort
}

# missing TOOL:PACKAGE...: the Debian packages, one a line, of the tools that
# are not here. A TOOL that is a path is a file, any other a command.
missing() {
    local t
    for t; do
        if [[ ${t%%:*} == /* ]]; then
            [ -e "${t%%:*}" ] || echo "${t#*:}"
        else
            command -v "${t%%:*}" >/dev/null || echo "${t#*:}"
        fi
    done | sort -u
}

# winestart PREFIX: a wine of its own in PREFIX, started once for all that
# runs in it: a server quitting between runs breaks the next start.
winestart() {
    export WINEPREFIX=$1 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    mkdir -p "$WINEPREFIX"
    wineserver -p
    wineboot -i >/dev/null 2>&1
}

# msiexec /i|/x MSI [PROPERTY=VALUE...]: the installer run quietly under wine.
msiexec() {
    wine msiexec "$1" "$(winepath -w "$2")" /qn "${@:3}"
}

# syspath: the system PATH under wine.
envkey='HKLM\System\CurrentControlSet\Control\Session Manager\Environment'
syspath() {
    wine reg query "$envkey" /v PATH | tr -d '\r' | sed -n 's/.*REG_EXPAND_SZ *//p'
}

# mantext MANPAGE: the manual page as the Windows packages carry it
# (MANUAL.txt): plain text, no escape sequence or overstrike, 80 columns,
# CR LF.
mantext() {
    groff -man -Tascii -P-cbou -rLL=80n -rcR=1 "$1" | cat -s | sed 's/$/\r/'
}

# builtusingof DEB: the .deb's Built-Using, one "SOURCE VERSION" a line.
builtusingof() {
    dpkg-deb -f "$1" Built-Using | tr ',' '\n' | sed 's/^ *//; s/ (= / /; s/)$//'
}
# debrec DEB NAME: the record (packaging/records.py) of target NAME, as the
# .deb's Built-Using names what its program links.
debrec() {
    builtusingof "$1" | python3 "$top/packaging/records.py" record "$2" linux
}

# rpmrecipe TREE RECORD VER TIME: the RPM recipe of the installed TREE, its
# changelog dated TIME.
rpmrecipe() {
    python3 "$top/packaging/records.py" rpmrecipe "$2" "$3" "$(date -d "@$4" '+%a %b %d %Y')" \
        <(python3 "$top/packaging/manifest.py" rpm "$1")
}
# rpmbuilt ARCH DIR: the RPM of DIR/spantally.rpmbuild, made reproducibly
# (at $SOURCE_DATE_EPOCH) in DIR/out, rpmbuild's words in DIR/log. Gzip
# payload, so that the rpm of RHEL 7 opens it; the host's strip never sees
# a foreign program.
rpmbuilt() {
    rpmbuild -bb --quiet --target "$1-linux" \
        --define "_topdir $2" \
        --define "_rpmdir $2/out" \
        --define "_build_name_fmt %%{NAME}-%%{VERSION}-%%{RELEASE}.%%{ARCH}.rpm" \
        --define "_binary_payload w9.gzdio" \
        --define "_buildhost reproducible" \
        --define "use_source_date_epoch_as_buildtime 1" \
        --define "clamp_mtime_to_source_date_epoch 1" \
        --define "__os_install_post %{nil}" \
        --define "debug_package %{nil}" \
        --define "_build_id_links none" \
        --define "_docdir_fmt %%{NAME}" \
        "$2/spantally.rpmbuild" >"$2/log" 2>&1
}

# debchangelog VER TIME: the .deb's changelog.gz, gzip'd.
debchangelog() {
    printf 'spantally (%s) unstable; urgency=medium\n\n  * Release %s.\n\n -- %s  %s\n' \
        "$1" "$1" "$(python3 "$top/packaging/records.py" maintainer)" "$(TZ=UTC date -R -d "@$2")" | gzip -9n
}
# overrides PIE: the .deb's lintian overrides: the one, with its comment,
# that fits a static PIE (yes) or a plain static program (no).
overrides() {
    awk -v tag="$([ "$1" = yes ] && echo shared-library-lacks-prerequisites || echo statically-linked-binary)" \
        '/^#/ { why = why $0 "\n"; next } $2 == tag { printf "%s%s\n", why, $0 } { why = "" }' \
        "$top/packaging/lintian-overrides"
}

# guid NAME: a GUID that is NAME's alone, from its SHA-256.
guid() {
    local h
    h=$(printf '%s' "$1" | sha256sum)
    h=${h^^}
    printf '%s-%s-5%s-8%s-%s' "${h:0:8}" "${h:8:4}" "${h:13:3}" "${h:17:3}" "${h:20:12}"
}

# mkmsi FILES MSI VER COMMIT TIME: the installer of the files in folder
# FILES, as packaging/release makes it; packaging/verify makes it again to
# compare its tables. wixl has no element for the PATH entry, so msibuild
# adds it: the folder joins the system PATH on install and leaves it on
# uninstall. Both tools write the time of day into the package; faketime
# makes that TIME (the commit's), with its clock stopped (-f): a running one
# gave the next second's bytes to a step slowed past a second by other work.
mkmsi() {
    local files=$1 msi=$2 ver=$3 at product package
    at=$(date -d "@$5" '+%F %T')
    product=$(guid "spantally product $ver")
    package=$(guid "spantally package $4")
    python3 "$top/packaging/manifest.py" wxs >"$msi.wxs"
    (cd "$files" && faketime -f "$at" wixl -a x64 -D "Version=$ver" -D "ProductCode=$product" \
        -o "$msi" "$msi.wxs")
    rm "$msi.wxs"
    # (the PATH entry belongs to the program's component, named by manifest.py)
    # shellcheck disable=SC2016 # (backquotes quote SQL names; nothing here is the shell's)
    faketime -f "$at" msibuild "$msi" \
        -q 'CREATE TABLE `Environment` (`Environment` CHAR(72) NOT NULL, `Name` CHAR(255) NOT NULL LOCALIZABLE, `Value` CHAR(255) LOCALIZABLE, `Component_` CHAR(72) NOT NULL PRIMARY KEY `Environment`)' \
        -q "INSERT INTO \`Environment\` (\`Environment\`, \`Name\`, \`Value\`, \`Component_\`) VALUES ('PATH', '=-*PATH', '[~];[INSTALLDIR]', 'C_spantally.exe')" \
        -q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Sequence\`) VALUES ('RemoveEnvironmentStrings', 3300)" \
        -q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Sequence\`) VALUES ('WriteEnvironmentStrings', 5200)"
    faketime -f "$at" msibuild "$msi" \
        -s "spantally $ver" "The spantally authors" "x64;1033" "{$package}"
}
