# Common part of the cross toolchain files. Set first:
#   CMAKE_SYSTEM_NAME, CMAKE_SYSTEM_PROCESSOR
#   LEXOMAT_TRIPLET             the GNU triplet of the Debian cross compiler
#   LEXOMAT_COMPILER_SUFFIX     appended to <triplet>-gcc and <triplet>-g++ (may be empty)
#   LEXOMAT_EMULATOR_COMMAND    how a target program runs on the build machine
#
# Libraries, headers and CMake packages are looked up in the target's folder /usr/<triplet>
# only, so that nothing of the build machine (its GoogleTest, say) is linked into a target
# program; programs run at build time are the build machine's.
set(CMAKE_C_COMPILER ${LEXOMAT_TRIPLET}-gcc${LEXOMAT_COMPILER_SUFFIX})
set(CMAKE_CXX_COMPILER ${LEXOMAT_TRIPLET}-g++${LEXOMAT_COMPILER_SUFFIX})

set(CMAKE_FIND_ROOT_PATH /usr/${LEXOMAT_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ctest, gtest_discover_tests and the examples run every target program through this.
set(CMAKE_CROSSCOMPILING_EMULATOR ${LEXOMAT_EMULATOR_COMMAND})
