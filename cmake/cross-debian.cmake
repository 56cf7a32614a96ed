# Shared part of the ARM toolchain files: Debian's cross compiler for
# BIGTOP_TRIPLET, with SDL, SDL_mixer and GoogleTest taken from a sysroot made
# by scripts/make-sysroot.sh, and target programs run under qemu-user.
#
# The compiler keeps its own C library (libc6-dev-*-cross); the sysroot adds
# only the libraries the game and its tests use, found through pkg-config and
# find_package inside the sysroot.
if(NOT BIGTOP_SYSROOT)
  if(DEFINED ENV{BIGTOP_SYSROOT})
    set(BIGTOP_SYSROOT "$ENV{BIGTOP_SYSROOT}")
  else()
    set(BIGTOP_SYSROOT "${CMAKE_CURRENT_LIST_DIR}/../build-arm/sysroot-${BIGTOP_DEBIAN_ARCH}")
  endif()
endif()
get_filename_component(BIGTOP_SYSROOT "${BIGTOP_SYSROOT}" ABSOLUTE)
if(NOT EXISTS "${BIGTOP_SYSROOT}/usr/lib/${BIGTOP_TRIPLET}/libSDL.so")
  message(FATAL_ERROR "No ${BIGTOP_DEBIAN_ARCH} sysroot in ${BIGTOP_SYSROOT}: "
                      "make it with scripts/make-sysroot.sh ${BIGTOP_DEBIAN_ARCH} ${BIGTOP_SYSROOT}")
endif()
# try_compile projects read this file again and need the same sysroot.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES BIGTOP_SYSROOT)

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_LIBRARY_ARCHITECTURE ${BIGTOP_TRIPLET})
set(CMAKE_C_COMPILER ${BIGTOP_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${BIGTOP_TRIPLET}-g++)

set(CMAKE_FIND_ROOT_PATH "${BIGTOP_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(ENV{PKG_CONFIG_SYSROOT_DIR} "${BIGTOP_SYSROOT}")
set(ENV{PKG_CONFIG_LIBDIR} "${BIGTOP_SYSROOT}/usr/lib/${BIGTOP_TRIPLET}/pkgconfig:${BIGTOP_SYSROOT}/usr/share/pkgconfig")
unset(ENV{PKG_CONFIG_PATH})

# The linker follows libSDL's own dependencies inside the sysroot; libgcc and
# libstdc++ go into the program, so the device needs neither.
string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT
       " -static-libgcc -static-libstdc++"
       " -Wl,-rpath-link,${BIGTOP_SYSROOT}/lib/${BIGTOP_TRIPLET}:${BIGTOP_SYSROOT}/usr/lib/${BIGTOP_TRIPLET}"
       ":${BIGTOP_SYSROOT}/usr/lib/${BIGTOP_TRIPLET}/pulseaudio")

# GCC 12 for ARM sees overlapping copies in libstdc++'s inlined
# "literal" + std::string at -O2 (GCC bug 105651, a false positive); the
# native builds keep the warning.
string(APPEND CMAKE_CXX_FLAGS_INIT " -Wno-restrict")

set(CMAKE_CROSSCOMPILING_EMULATOR ${BIGTOP_QEMU} -L "${BIGTOP_SYSROOT}")
