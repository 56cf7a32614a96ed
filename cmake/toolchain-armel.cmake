# 32-bit ARM, soft-float (Debian armel): ARMv5TE with no floating-point unit,
# glibc 2.31 or later. ARMv5TE is what Debian's armel C library itself is
# built for (its Tag_CPU_arch), so no older core could run the program
# anyway; soft-float keeps the cores without a floating-point unit in.
#   cmake -S . -B build-arm/armel --toolchain cmake/toolchain-armel.cmake -DBIGTOP_HANDHELD=ON
# The sysroot is made on first use (cmake/cross-debian.cmake).
set(BIGTOP_DEBIAN_ARCH armel)
set(BIGTOP_TRIPLET arm-linux-gnueabi)
set(BIGTOP_QEMU qemu-arm)
set(BIGTOP_ARCH_FLAGS "-march=armv5te -mfloat-abi=soft")
set(CMAKE_SYSTEM_PROCESSOR arm)
include(${CMAKE_CURRENT_LIST_DIR}/cross-debian.cmake)
# ARMv5TE has no atomic instructions: clang calls libatomic for C++'s atomics
# (shared_ptr counts in the tests), and gcc 10's static one answers them.
string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -l:libatomic.a")
# Debian 12's armel GoogleTest is built against gcc 12's libstdc++, newer than
# gcc 10's: the build makes its own from Debian 11's sources in the sysroot.
set(BIGTOP_GOOGLETEST_SOURCE "${BIGTOP_SYSROOT}/usr/src/googletest")
