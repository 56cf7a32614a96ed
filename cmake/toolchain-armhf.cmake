# 32-bit ARM, hard-float (Debian armhf): ARMv7-A with VFPv3-D16, arguments in
# VFP registers, glibc 2.31 or later. Most of today's 32-bit Linux handhelds.
#   cmake -S . -B build-arm/armhf --toolchain cmake/toolchain-armhf.cmake -DBIGTOP_HANDHELD=ON
# The sysroot is made on first use (cmake/cross-debian.cmake).
set(BIGTOP_DEBIAN_ARCH armhf)
set(BIGTOP_TRIPLET arm-linux-gnueabihf)
set(BIGTOP_QEMU qemu-arm)
set(BIGTOP_ARCH_FLAGS "-march=armv7-a -mfpu=vfpv3-d16 -mfloat-abi=hard")
set(CMAKE_SYSTEM_PROCESSOR arm)
include(${CMAKE_CURRENT_LIST_DIR}/cross-debian.cmake)
