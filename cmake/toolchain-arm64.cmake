# 64-bit ARM (Debian arm64): ARMv8-A, glibc 2.31 or later. The 64-bit
# systems of today's Linux handhelds.
#   cmake -S . -B build-arm/arm64 --toolchain cmake/toolchain-arm64.cmake -DBIGTOP_HANDHELD=ON
# The sysroot is made on first use (cmake/cross-debian.cmake).
set(BIGTOP_DEBIAN_ARCH arm64)
set(BIGTOP_TRIPLET aarch64-linux-gnu)
set(BIGTOP_QEMU qemu-aarch64)
set(BIGTOP_ARCH_FLAGS "")
set(CMAKE_SYSTEM_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/cross-debian.cmake)
