# i686 Linux (32-bit x86), Debian package g++-i686-linux-gnu.
#
#   cmake -S . -B build-i686 --toolchain cmake/toolchains/i686-linux-gnu.cmake
#
# The programs run natively, as real 32-bit processes, started through the target's own
# dynamic loader because the build machine has no /lib/ld-linux.so.2 of its own.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(LEXOMAT_TRIPLET i686-linux-gnu)
set(LEXOMAT_COMPILER_SUFFIX "")
set(LEXOMAT_EMULATOR_COMMAND
  /usr/i686-linux-gnu/lib/ld-linux.so.2 --library-path /usr/i686-linux-gnu/lib)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
