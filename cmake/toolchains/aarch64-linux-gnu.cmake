# aarch64 Linux (64-bit ARM), Debian package g++-aarch64-linux-gnu.
#
#   cmake -S . -B build-aarch64 --toolchain cmake/toolchains/aarch64-linux-gnu.cmake
#
# The programs run under qemu-user (Debian package qemu-user-static). The static qemu is used:
# an LD_PRELOAD meant for the target program then does not reach qemu itself.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(LEXOMAT_TRIPLET aarch64-linux-gnu)
set(LEXOMAT_COMPILER_SUFFIX "")
set(LEXOMAT_EMULATOR_COMMAND qemu-aarch64-static -L /usr/aarch64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
