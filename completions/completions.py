#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The spantally authors
# SPDX-License-Identifier: MIT
"""The shell completions of spantally, made from the table of options that
its --help is made from (src/optlist.h):

  completions.py OPTLIST DIR    writes DIR/spantally.bash (bash),
                                DIR/_spantally (zsh), DIR/spantally.fish
                                (fish) and DIR/spantally.ps1 (PowerShell)

Each completes the long options, the values of --colon=, and a file's name
after /o or -o (the report file: the name follows with no blank).
"""
import os
import re
import sys

HEAD = "made from its options by completions/completions.py; do not edit"


def read(path):
    """The table's options: (name, takes, its help on one line), in order."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    out = []
    for m in re.finditer(r'^OPT\("([^"]+)", (FLAG|FILE),((?:\s*"(?:[^"\\]|\\.)*")+)\)$', text, re.M):
        help_ = "".join(re.findall(r'"((?:[^"\\]|\\.)*)"', m.group(3)))
        out.append((m.group(1), m.group(2), help_.replace("\\n", " ").replace("\\'", "'")))
    if not out or len(out) != text.count("\nOPT("):
        raise SystemExit("completions.py: %s: an OPT line not as OPT(\"NAME\", FLAG|FILE, \"HELP\" ...)" % path)
    return out


def flags(opts):
    return [n for n, t, _ in opts if t == "FLAG" and n.startswith("--")]


def plain(opts):
    """The long options that take no value: each name with its help."""
    return [(n, h) for n, t, h in opts if t == "FLAG" and n.startswith("--") and "=" not in n]


def valued(opts):
    """The options written NAME=VALUE: each name with its (value, help)."""
    out = {}
    for n, t, h in opts:
        if "=" in n:
            name, value = n.split("=", 1)
            out.setdefault(name, []).append((value, h))
    return out


def quoted(text):
    """TEXT in single quotes, for fish and zsh."""
    return "'%s'" % text.replace("\\", "\\\\").replace("'", "\\'")


def bash(opts):
    words = " ".join(flags(opts))
    return '''# bash completion for spantally (%s)
_spantally() {
    local line=${COMP_LINE:0:COMP_POINT} word c f reply=()
    word=${line##*[[:space:]]}
    case $word in
    [/-][oO]*)
        # (a report file's name right after /o: its folders end in /)
        while IFS= read -r f; do
            [ -d "$f" ] && f+=/
            reply+=("${word:0:2}$f")
        done < <(compgen -f -- "${word:2}")
        [ ${#reply[@]} -eq 1 ] && [[ ${reply[0]} == */ ]] && compopt -o nospace 2>/dev/null
        ;;
    -*)
        for c in %s; do
            [[ $c == "$word"* ]] && reply+=("$c")
        done
        ;;
    esac
    # (bash replaces only what follows the last of its word breaks, as =)
    local keep=${word%%"${word##*["$COMP_WORDBREAKS"]}"}
    COMPREPLY=("${reply[@]#"$keep"}")
}
complete -F _spantally spantally
''' % (HEAD, words)


def zdesc(text):
    """An option's help as zsh's _arguments takes a description, in single quotes."""
    return re.sub(r"([][:\\\\])", r"\\\1", text).replace("'", "'\\''")


def zsh(opts):
    lines = []
    for n, h in plain(opts):
        lines.append("    '%s[%s]'" % (n, zdesc(h)))
    for name, values in valued(opts).items():
        # (in the list of values, a blank or parenthesis of a description is escaped too)
        lines.append("    '%s=[%s]:%s:((%s))'" % (name, " or ".join(v for v, _ in values), name[2:], " ".join(
            "%s\\:%s" % (v, re.sub(r"([ ()])", r"\\\1", zdesc(h))) for v, h in values)))
    return '''#compdef spantally
# zsh completion for spantally (%s)
# (the report file's name follows /o or -o with no blank)
if [[ $PREFIX == [/-][oO]* ]]; then
    compset -P '[/-][oO]'
    _files
    return
fi
_arguments -s \\
%s
''' % (HEAD, " \\\n".join(lines))


def fish(opts):
    out = ["# fish completion for spantally (%s)" % HEAD,
           "# (the report file's name follows /o or -o with no blank)",
           "function __spantally_report",
           "    set -l t (commandline -ct)",
           "    string match -qr '^[/-][oO]' -- $t; or return",
           "    set -l pre (string sub -l 2 -- $t)",
           "    for f in (__fish_complete_path (string sub -s 3 -- $t))",
           "        echo $pre$f",
           "    end",
           "end",
           "complete -c spantally -f -a '(__spantally_report)'"]
    for n, h in plain(opts):
        out.append("complete -c spantally -l %s -d %s" % (n[2:], quoted(h)))
    for name, values in valued(opts).items():
        for v, h in values:
            out.append("complete -c spantally -l %s -x -a %s -d %s" % (name[2:], v, quoted(h)))
    return "\n".join(out) + "\n"


def powershell(opts):
    words = ", ".join("'%s'" % n for n in flags(opts))
    return '''# PowerShell completion for spantally (%s)
# Load it with: . .\\completions\\spantally.ps1 (in $PROFILE, for every session).
# (the report file's name follows /o or -o with no blank)
Register-ArgumentCompleter -Native -CommandName spantally, spantally.exe -ScriptBlock {
    param($wordToComplete, $commandAst, $cursorPosition)
    if ($wordToComplete -match '^([/-][oO])(.*)$') {
        $pre = $Matches[1]
        $rest = $Matches[2]
        $dir = Split-Path -Path $rest -Parent
        Get-ChildItem -Path "$rest*" -ErrorAction SilentlyContinue | ForEach-Object {
            $name = if ($dir) { Join-Path $dir $_.Name } else { $_.Name }
            [System.Management.Automation.CompletionResult]::new("$pre$name", "$pre$name", 'ProviderItem', $name)
        }
        return
    }
    @(%s) | Where-Object { $_ -like "$wordToComplete*" } | ForEach-Object {
        [System.Management.Automation.CompletionResult]::new($_, $_, 'ParameterName', $_)
    }
}
''' % (HEAD, words)


def main(argv):
    if len(argv) != 3:
        sys.exit(__doc__)
    opts = read(argv[1])
    os.makedirs(argv[2], exist_ok=True)
    for name, make in (("spantally.bash", bash), ("_spantally", zsh), ("spantally.fish", fish),
                       ("spantally.ps1", powershell)):
        text = make(opts)
        if name.endswith(".ps1"):
            text = text.replace("\n", "\r\n")
        with open(os.path.join(argv[2], name), "w", encoding="utf-8", newline="") as f:
            f.write(text)


if __name__ == "__main__":
    main(sys.argv)
