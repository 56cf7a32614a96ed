# 32-bit ARM EABI (Debian armel), for ARM Linux handhelds; code for ARMv4T so
# the oldest EABI cores run it. Use with -DBIGTOP_HANDHELD=ON for the device:
#   scripts/make-sysroot.sh armel build-arm/sysroot-armel
#   cmake -S . -B build-armel -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-armel.cmake -DBIGTOP_HANDHELD=ON
# BIGTOP_SYSROOT (cache or environment) names another sysroot.
set(BIGTOP_DEBIAN_ARCH armel)
set(BIGTOP_TRIPLET arm-linux-gnueabi)
set(BIGTOP_QEMU qemu-arm)
set(CMAKE_SYSTEM_PROCESSOR arm)
# No PIE: a fixed-address program is smaller and needs no relocation at start.
# Both hash styles, so older loaders find the symbols too.
set(CMAKE_CXX_FLAGS_INIT "-march=armv4t -fno-pie")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-march=armv4t -no-pie -Wl,--hash-style=both")
include(${CMAKE_CURRENT_LIST_DIR}/cross-debian.cmake)
