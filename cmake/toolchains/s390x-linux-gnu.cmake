# s390x Linux (64-bit, big-endian), Debian package g++-s390x-linux-gnu.
#
#   cmake -S . -B build-s390x --toolchain cmake/toolchains/s390x-linux-gnu.cmake
#
# The programs run under qemu-user (Debian package qemu-user-static). The static qemu is used:
# an LD_PRELOAD meant for the target program then does not reach qemu itself.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(LEXOMAT_TRIPLET s390x-linux-gnu)
set(LEXOMAT_COMPILER_SUFFIX "")
set(LEXOMAT_EMULATOR_COMMAND qemu-s390x-static -L /usr/s390x-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
