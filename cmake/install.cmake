# Install and export; included by the top-level CMakeLists.txt after every target.
#
#   cmake --install build --prefix P   puts the programs, the library, its headers, the manual
#   pages, a CMake package (find_package(lexomat) gives lexomat::lexomat) and lexomat.pc for
#   pkg-config under P.
# The files fall into three install components, one Debian package each (packaging/):
#   program      the programs lexomat and lexomat-all, lexomat(1), lexomat-all(1) and NEWS.md
#   runtime      the shared library alone
#   development  headers, the .so link, the static library, the CMake package, lexomat.pc, the
#                section 3 pages and the examples
# The documentation beside the pages: NEWS.md, the release notes, with the program; the examples
# (sources and their CMake project) for development. Tests, benchmarks and fuzz
# targets have no install rules.
include(CMakePackageConfigHelpers)

set(LEXOMAT_HEADERS
  ${PROJECT_SOURCE_DIR}/INCLUDE/WSTR.h
  ${PROJECT_SOURCE_DIR}/INCLUDE/SIMPSCAN.h
  ${PROJECT_SOURCE_DIR}/INCLUDE/ruseng.h
  ${PROJECT_SOURCE_DIR}/INCLUDE/lexomat_api.h
  ${LEXOMAT_GENERATED_INCLUDE}/lexomat/lexomat_version.h)
set(LEXOMAT_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/lexomat)
# The static library that a shared build makes for its programs is installed only with
# LEXOMAT_BOTH_LIBRARIES.
get_target_property(LEXOMAT_LIBRARY_TYPE lexomat_library TYPE)
set(LEXOMAT_LIBRARY_TARGETS lexomat_library)
set(LEXOMAT_HAS_STATIC ON)
if(LEXOMAT_LIBRARY_TYPE STREQUAL SHARED_LIBRARY)
  set(LEXOMAT_HAS_SHARED ON)
  if(LEXOMAT_BOTH_LIBRARIES)
    list(APPEND LEXOMAT_LIBRARY_TARGETS lexomat_static)
    set_target_properties(lexomat_static PROPERTIES EXPORT_NAME lexomat_static)
  else()
    set(LEXOMAT_HAS_STATIC OFF)
  endif()
else()
  set(LEXOMAT_HAS_SHARED OFF)
endif()

set_target_properties(lexomat_library PROPERTIES
  EXPORT_NAME lexomat
  VERSION ${PROJECT_VERSION}
  SOVERSION ${PROJECT_VERSION_MAJOR})

install(TARGETS lexomat lexomat-all
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
# The shared library (a DLL goes to bin/) is the runtime; its .so link, import library and the
# static library are for development.
install(TARGETS ${LEXOMAT_LIBRARY_TARGETS} EXPORT lexomatTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime
    NAMELINK_COMPONENT development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development)
# The installed static library is plain object code: the intermediate code of gcc's fat objects
# (CMakeLists.txt), which only the same gcc could read, is removed, so that a link with
# -flto by another compiler takes the machine code. A stripped install (cpack's
# CPACK_STRIP_FILES, cmake --install --strip) strips the programs and shared libraries; the
# static library keeps its symbols and loses its debug information and the compilers' notes
# only, as Debian's tools strip it.
if(LEXOMAT_HAS_STATIC AND CMAKE_STRIP AND CMAKE_OBJCOPY)
  set(static "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:lexomat::lexomat_static>")
  install(CODE "
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --enable-deterministic-archives
      --remove-section=.gnu.lto_* --remove-section=.gnu.debuglto_*
      \"${static}\"
      COMMAND_ERROR_IS_FATAL ANY)
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-debug --remove-section=.comment
        --enable-deterministic-archives
        \"${static}\"
        COMMAND_ERROR_IS_FATAL ANY)
    endif()"
    COMPONENT development)
endif()
install(FILES ${LEXOMAT_HEADERS}
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/lexomat COMPONENT development)

# The examples go with the documentation; Debian's -dev package keeps them in its own
# documentation folder (packaging/build-deb sets that), the Windows zip at its top. The Windows
# zip's NEWS.txt is made in packaging/packages.cmake.
if(WIN32)
  set(examples_dir examples)
else()
  set(examples_dir ${CMAKE_INSTALL_DOCDIR}/examples)
  install(FILES ${PROJECT_SOURCE_DIR}/NEWS.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT program)
endif()
# (A STRING, not a PATH: a PATH given on the command line would be made absolute.)
set(LEXOMAT_INSTALL_EXAMPLESDIR ${examples_dir} CACHE STRING
  "Where the examples are installed, relative to the prefix")
install(FILES
  ${PROJECT_SOURCE_DIR}/examples/CMakeLists.txt
  ${PROJECT_SOURCE_DIR}/examples/count_words.c
  ${PROJECT_SOURCE_DIR}/examples/upper1251.c
  # Their inputs: words cut inside a UTF-8 letter for count_words and read_listing.py, a code
  # page 1251 text for upper1251.
  ${PROJECT_SOURCE_DIR}/examples/cut-letters.txt
  ${PROJECT_SOURCE_DIR}/examples/sample-1251.txt
  DESTINATION ${LEXOMAT_INSTALL_EXAMPLESDIR} COMPONENT development)
install(PROGRAMS ${PROJECT_SOURCE_DIR}/examples/read_listing.py
  DESTINATION ${LEXOMAT_INSTALL_EXAMPLESDIR} COMPONENT development)

# The CMake package.
install(EXPORT lexomatTargets
  NAMESPACE lexomat::
  FILE lexomatTargets.cmake
  DESTINATION ${LEXOMAT_INSTALL_CMAKEDIR}
  COMPONENT development)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/lexomatConfig.cmake.in
  ${PROJECT_BINARY_DIR}/lexomatConfig.cmake
  INSTALL_DESTINATION ${LEXOMAT_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/lexomatConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/lexomatConfig.cmake
  ${PROJECT_BINARY_DIR}/lexomatConfigVersion.cmake
  DESTINATION ${LEXOMAT_INSTALL_CMAKEDIR}
  COMPONENT development)

# pkg-config. On Windows lexomat.pc finds the prefix from its own place (pkg-config's
# ${pcfiledir}), so the unpacked zip works wherever it lies and its bytes do not depend on the
# build folder. Elsewhere the prefix written into it is the one the files are installed under,
# known only at install time (cmake --install --prefix P, or /usr when cpack makes the
# packages), so the file is made from its template just before it is installed.
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(LEXOMAT_PC_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(LEXOMAT_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
# The library is C++ code. A shared one brings its C++ runtime along; for the static one the
# runtime is the libraries that the C++ compiler links beyond those of the C compiler.
set(LEXOMAT_PC_CXX_RUNTIME "")
foreach(lib IN LISTS CMAKE_CXX_IMPLICIT_LINK_LIBRARIES)
  if(lib IN_LIST CMAKE_C_IMPLICIT_LINK_LIBRARIES)
    continue()
  endif()
  if(NOT IS_ABSOLUTE "${lib}" AND NOT lib MATCHES "^-")
    set(lib "-l${lib}")
  endif()
  if(NOT lib IN_LIST LEXOMAT_PC_CXX_RUNTIME)
    list(APPEND LEXOMAT_PC_CXX_RUNTIME "${lib}")
  endif()
endforeach()
list(JOIN LEXOMAT_PC_CXX_RUNTIME " " LEXOMAT_PC_CXX_RUNTIME)
# The library calls nothing of the C++ runtime itself (CI links a C program with plain
# "pkg-config --libs" to prove it), so the runtime goes to Libs.private, which a static link
# (pkg-config --static) adds.
if(LEXOMAT_HAS_STATIC)
  set(LEXOMAT_PC_LIBS_PRIVATE "${LEXOMAT_PC_CXX_RUNTIME}")
else()
  set(LEXOMAT_PC_LIBS_PRIVATE "")
endif()
if(WIN32 AND NOT IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  file(RELATIVE_PATH up /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
  string(REGEX REPLACE "/$" "" up "${up}")
  set(LEXOMAT_PC_PREFIX "\${pcfiledir}/${up}")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/lexomat.pc.in ${PROJECT_BINARY_DIR}/lexomat.pc @ONLY)
else()
  set(LEXOMAT_PC_PREFIX "@LEXOMAT_PC_PREFIX@") # left for the install step
  configure_file(${PROJECT_SOURCE_DIR}/cmake/lexomat.pc.in ${PROJECT_BINARY_DIR}/lexomat.pc.in @ONLY)
  install(CODE "
    get_filename_component(LEXOMAT_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\" ABSOLUTE)
    configure_file(\"${PROJECT_BINARY_DIR}/lexomat.pc.in\"
                   \"${PROJECT_BINARY_DIR}/lexomat.pc\" @ONLY)"
    COMPONENT development)
endif()
install(FILES ${PROJECT_BINARY_DIR}/lexomat.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)
