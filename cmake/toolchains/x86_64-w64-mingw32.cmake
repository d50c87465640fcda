# x86-64 Windows with MinGW-w64, posix thread model (Debian package g++-mingw-w64-x86-64-posix).
#
#   cmake -S . -B build-windows --toolchain cmake/toolchains/x86_64-w64-mingw32.cmake
#
# The programs are linked statically, so that they need no DLL beyond the system's, and run
# under wine (Debian package wine).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(LEXOMAT_TRIPLET x86_64-w64-mingw32)
set(LEXOMAT_COMPILER_SUFFIX -posix)
set(LEXOMAT_EMULATOR_COMMAND wine)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
set(CMAKE_RC_COMPILER ${LEXOMAT_TRIPLET}-windres)

foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT -static)
endforeach()
