# Shared part of the ARM toolchain files: clang for BIGTOP_TRIPLET against a
# Debian 11 sysroot made by scripts/make-sysroot.sh, and target programs run
# under qemu-user.
#
# One compiler for all three ABIs: clang targets them all, while Debian 12's
# cross g++ would bring gcc 12's libstdc++ and glibc 2.36's start files. The
# sysroot alone is the target: its C library (glibc 2.31), gcc 10's
# libstdc++ and libgcc, SDL, SDL_mixer and GoogleTest, so the program asks
# the handheld for no symbol newer than those. libgcc and libstdc++ are
# linked in, so the handheld needs neither.
#
# The sysroot is BIGTOP_SYSROOT (cache or environment, on the first
# configure), by default build-arm/sysroot-ARCH in the source tree, made here
# when missing or made by an older make-sysroot.sh. Checking costs one hash
# of that script, so try_compile reading this file again stays cheap.
if(NOT BIGTOP_SYSROOT)
  if(DEFINED ENV{BIGTOP_SYSROOT})
    get_filename_component(sysroot "$ENV{BIGTOP_SYSROOT}" ABSOLUTE)
  else()
    get_filename_component(sysroot "${CMAKE_CURRENT_LIST_DIR}/../build-arm/sysroot-${BIGTOP_DEBIAN_ARCH}" ABSOLUTE)
  endif()
  # Kept, so that configuring again uses the same one.
  set(BIGTOP_SYSROOT "${sysroot}" CACHE PATH "The ${BIGTOP_DEBIAN_ARCH} sysroot, made by scripts/make-sysroot.sh when missing")
endif()
# try_compile projects read this file again and need the same sysroot.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES BIGTOP_SYSROOT)

set(makeSysroot "${CMAKE_CURRENT_LIST_DIR}/../scripts/make-sysroot.sh")
file(SHA256 "${makeSysroot}" scriptHash)
string(SUBSTRING "${scriptHash}" 0 16 scriptHash)
set(sysrootStamp "${BIGTOP_SYSROOT}/.bigtop-sysroot")
set(sysrootLine "")
if(EXISTS "${sysrootStamp}")
  file(STRINGS "${sysrootStamp}" sysrootLine LIMIT_COUNT 1)
endif()
# A folder without a stamp is someone's own sysroot: used as it is.
if(NOT sysrootLine STREQUAL "${BIGTOP_DEBIAN_ARCH} ${scriptHash}"
   AND (EXISTS "${sysrootStamp}" OR NOT EXISTS "${BIGTOP_SYSROOT}/usr"))
  message(STATUS "Making the ${BIGTOP_DEBIAN_ARCH} sysroot in ${BIGTOP_SYSROOT}")
  execute_process(COMMAND "${makeSysroot}" ${BIGTOP_DEBIAN_ARCH} "${BIGTOP_SYSROOT}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "scripts/make-sysroot.sh ${BIGTOP_DEBIAN_ARCH} ${BIGTOP_SYSROOT} failed")
  endif()
endif()
if(NOT EXISTS "${BIGTOP_SYSROOT}/usr/lib/${BIGTOP_TRIPLET}/libSDL.so")
  message(FATAL_ERROR "No ${BIGTOP_DEBIAN_ARCH} sysroot with SDL in ${BIGTOP_SYSROOT}")
endif()

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSROOT "${BIGTOP_SYSROOT}")
set(CMAKE_LIBRARY_ARCHITECTURE ${BIGTOP_TRIPLET})
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${BIGTOP_TRIPLET})
set(CMAKE_CXX_COMPILER_TARGET ${BIGTOP_TRIPLET})
# The stripped program of a package: llvm-strip reads every ARM flavour.
set(CMAKE_STRIP llvm-strip)

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(ENV{PKG_CONFIG_SYSROOT_DIR} "${BIGTOP_SYSROOT}")
set(ENV{PKG_CONFIG_LIBDIR} "${BIGTOP_SYSROOT}/usr/lib/${BIGTOP_TRIPLET}/pkgconfig:${BIGTOP_SYSROOT}/usr/share/pkgconfig")
unset(ENV{PKG_CONFIG_PATH})

set(CMAKE_C_FLAGS_INIT "${BIGTOP_ARCH_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${BIGTOP_ARCH_FLAGS}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${BIGTOP_ARCH_FLAGS} -fuse-ld=lld -static-libgcc -static-libstdc++")

set(CMAKE_CROSSCOMPILING_EMULATOR ${BIGTOP_QEMU} -L "${BIGTOP_SYSROOT}")
