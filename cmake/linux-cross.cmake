# Cross-build spantally for another Linux CPU with Debian's cross compiler
# for the GNU triplet TRIPLET (g++-TRIPLET), for example:
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/linux-cross.cmake \
#         -DTRIPLET=aarch64-linux-gnu -DSPANTALLY_STATIC=ON
# packaging/targets lists the triplet of every CPU the release builds for.
#
# -DLIBROOT=DIR takes the C library and the GCC runtime, headers and static
# libraries alike, from Debian's own packages for the CPU unpacked into DIR
# (libc6-dev, libstdc++-12-dev and libgcc-12-dev, as packaging/release
# fetches them) rather than from the cross toolchain, whose copies are as old
# as the toolchain itself. The kernel's headers are still the toolchain's.
# For a static build (-DSPANTALLY_STATIC=ON) only.
if(NOT TRIPLET)
  message(FATAL_ERROR "linux-cross.cmake needs -DTRIPLET=..., such as aarch64-linux-gnu")
endif()
# (the compiler checks read this file again, in a project of their own)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TRIPLET LIBROOT SPANTALLY_STATIC_PIE)

set(CMAKE_SYSTEM_NAME Linux)
string(REGEX REPLACE "-.*" "" CMAKE_SYSTEM_PROCESSOR ${TRIPLET})

set(CMAKE_C_COMPILER ${TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${TRIPLET}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(LIBROOT)
  execute_process(COMMAND ${TRIPLET}-g++ -dumpversion OUTPUT_VARIABLE gccver OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${TRIPLET}-g++ -print-file-name=include OUTPUT_VARIABLE gccinc
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  # (Debian's folders are named for the multiarch name, i386-linux-gnu for
  # i686-linux-gnu; GCC's for its own triplet)
  execute_process(COMMAND ${TRIPLET}-gcc -print-multiarch OUTPUT_VARIABLE march OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(lib ${LIBROOT}/usr/lib/${march})
  set(gcclib ${LIBROOT}/usr/lib/gcc/${TRIPLET}/${gccver})
  # A folder without the C library must stop the build, never let the
  # toolchain's own be linked in its place.
  if(NOT EXISTS ${lib}/libc.a)
    message(FATAL_ERROR "LIBROOT ${LIBROOT} holds no C library for ${TRIPLET} (no usr/lib/${march}/libc.a)")
  endif()
  # Searched before the toolchain's own, in the order the toolchain's are;
  # a builder's own CXXFLAGS and LDFLAGS still apply.
  set(inc ${LIBROOT}/usr/include)
  set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES ${inc}/c++/${gccver} ${inc}/${march}/c++/${gccver}
      ${inc}/c++/${gccver}/backward ${gccinc} ${inc}/${march} ${inc})
  # The link has none of the toolchain's libraries or start files, and no
  # path to search for one: each is named by its full path in LIBROOT, as
  # g++ -static or -static-pie would name the toolchain's, so that one
  # missing there fails the link. (The linker's sysroot is LIBROOT, where
  # the C library's linker scripts name its other archives.)
  if(SPANTALLY_STATIC_PIE)
    set(crt ${lib}/rcrt1.o ${lib}/crti.o ${gcclib}/crtbeginS.o)
    set(end ${gcclib}/crtendS.o ${lib}/crtn.o)
  else()
    set(crt ${lib}/crt1.o ${lib}/crti.o ${gcclib}/crtbeginT.o)
    set(end ${gcclib}/crtend.o ${lib}/crtn.o)
  endif()
  set(libs ${gcclib}/libstdc++.a ${lib}/libm.a
      -Wl,--start-group ${gcclib}/libgcc.a ${gcclib}/libgcc_eh.a ${lib}/libc.a -Wl,--end-group)
  foreach(f ${crt} ${libs} ${end})
    if(NOT f MATCHES "^-" AND NOT EXISTS ${f})
      message(FATAL_ERROR "LIBROOT ${LIBROOT} lacks ${f}")
    endif()
  endforeach()
  string(JOIN " " first ${crt})
  string(JOIN " " last ${libs} ${end})
  set(CMAKE_CXX_LINK_EXECUTABLE
      "<CMAKE_CXX_COMPILER> <FLAGS> <CMAKE_CXX_LINK_FLAGS> <LINK_FLAGS> -nostdlib -Wl,--sysroot=${LIBROOT} ${first} <OBJECTS> -o <TARGET> <LINK_LIBRARIES> ${last}")
  # The folder holds static libraries alone: the compiler checks link none.
  set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
endif()
