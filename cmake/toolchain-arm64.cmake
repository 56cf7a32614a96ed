# 64-bit ARM (Debian arm64), for current ARM Linux handhelds:
#   scripts/make-sysroot.sh arm64 build-arm/sysroot-arm64
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-arm64.cmake -DBIGTOP_HANDHELD=ON
# BIGTOP_SYSROOT (cache or environment) names another sysroot.
set(BIGTOP_DEBIAN_ARCH arm64)
set(BIGTOP_TRIPLET aarch64-linux-gnu)
set(BIGTOP_QEMU qemu-aarch64)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/cross-debian.cmake)
