# The packages made of the install (cmake/install.cmake), by CPack; included by the top-level
# CMakeLists.txt after the install rules. packaging/README.md tells packagers how to make them.
#
#   Windows: cpack -G ZIP makes lexomat-VERSION-win64.zip of every installed file.
#   Elsewhere: cpack -G DEB makes one Debian package of each install component:
#     program      lexomat          the programs lexomat and lexomat-all, their pages and NEWS.md
#     runtime      liblexomat1      the shared library alone (named after its SONAME)
#     development  liblexomat-dev   headers, the .so link, the static library, the CMake
#                                   package, lexomat.pc, the section 3 pages and the examples

# ---------------------------------------------------------------------------------------------
# The Windows zip: README.txt for Windows users, LICENSE.txt and NEWS.txt (the release notes),
# with CR LF line ends, beside the folders bin/, include/, lib/, doc/ and examples/.
if(WIN32)
  # Installs SOURCE of the source tree as NAME at the top of the zip, its line ends CR LF.
  function(lexomat_windows_text source name)
    file(READ ${PROJECT_SOURCE_DIR}/${source} content)
    string(REPLACE "\r\n" "\n" content "${content}")
    string(REPLACE "\n" "\r\n" content "${content}")
    file(WRITE ${PROJECT_BINARY_DIR}/windows/${name} "${content}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${source})
    install(FILES ${PROJECT_BINARY_DIR}/windows/${name} DESTINATION . COMPONENT program)
  endfunction()
  lexomat_windows_text(packaging/windows/README.txt README.txt)
  lexomat_windows_text(LICENSE LICENSE.txt)
  lexomat_windows_text(NEWS.md NEWS.txt)
  set(CPACK_PACKAGE_NAME lexomat)
  set(CPACK_PACKAGE_VENDOR "the lexomat authors")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
  set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_STRIP_FILES ON)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON) # lexomat-VERSION-win64/ inside the zip
  # The zip's manual is HTML made by mandoc (doc/CMakeLists.txt): without it cpack refuses to
  # make the zip (cpack-options.cmake), whose README.txt points to doc\index.html.
  set(CPACK_LEXOMAT_MANDOC "${LEXOMAT_MANDOC}")
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack-options.cmake)
  include(CPack)
  if(LEXOMAT_TESTS AND (NOT CMAKE_CROSSCOMPILING OR CMAKE_CROSSCOMPILING_EMULATOR))
    # Unpacks the zip, checks its files and runs the lexomat.exe in it on the sample. The
    # pkg-config of the build machine reads the zip's lexomat.pc.
    find_program(LEXOMAT_PKG_CONFIG NAMES pkgconf pkg-config NO_CMAKE_FIND_ROOT_PATH
      DOC "pkg-config, to check the Windows zip's lexomat.pc")
    mark_as_advanced(LEXOMAT_PKG_CONFIG)
    add_test(NAME windows_zip
      COMMAND ${CMAKE_COMMAND}
        -DCPACK=${CMAKE_CPACK_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR}
        -DPACKAGE=lexomat-${PROJECT_VERSION}-win64
        "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}" -DOBJDUMP=${CMAKE_OBJDUMP}
        -DSAMPLE=${PROJECT_SOURCE_DIR}/samples/sample.txt
        "-DREFERENCES=${LEXOMAT_HTML_REFERENCES}" -DPKG_CONFIG=${LEXOMAT_PKG_CONFIG}
        -DEXPECTED=${PROJECT_SOURCE_DIR}/samples/sample.expected
        -DC_COMPILER=${CMAKE_C_COMPILER}
        -P ${PROJECT_SOURCE_DIR}/packaging/windows/check_zip.cmake)
    set_tests_properties(windows_zip PROPERTIES TIMEOUT 300 RUN_SERIAL ON)
  endif()
  return()
endif()

# ---------------------------------------------------------------------------------------------
# The Debian packages.
set(LEXOMAT_PACKAGE_CONTACT "lexomat maintainers <lexomat@example.org>"
  CACHE STRING "Maintainer named in the Debian packages and their changelog")
set(LEXOMAT_DEBIAN_REVISION 1 CACHE STRING "Debian revision of the packages")
set(LEXOMAT_DEBIAN_VERSION ${PROJECT_VERSION}-${LEXOMAT_DEBIAN_REVISION})
set(LEXOMAT_RUNTIME_PACKAGE liblexomat${PROJECT_VERSION_MAJOR}) # liblexomat.so.1: liblexomat1

# Every package carries /usr/share/doc/<package>/copyright, the licence in Debian's
# machine-readable form made from LICENSE, and changelog.Debian.gz. Only an install of one
# component, as cpack makes, brings them; a full cmake --install leaves them out.
set(LEXOMAT_DEBIAN_DIR ${PROJECT_BINARY_DIR}/debian)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
if(NOT licence MATCHES "\nCopyright \\(c\\) ([^\n]+)\n\n(.+)$")
  message(FATAL_ERROR "LICENSE: no copyright line followed by the licence text")
endif()
set(LEXOMAT_COPYRIGHT "${CMAKE_MATCH_1}")
# A DEP-5 licence text: every line indented by one space, an empty line written as " .".
string(STRIP "${CMAKE_MATCH_2}" licence)
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " LEXOMAT_LICENCE_TEXT " ${licence}")
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/copyright.in
  ${LEXOMAT_DEBIAN_DIR}/copyright @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in
  ${LEXOMAT_DEBIAN_DIR}/changelog.Debian @ONLY)
file(STRINGS ${LEXOMAT_DEBIAN_DIR}/changelog.Debian changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^lexomat \\(${LEXOMAT_DEBIAN_VERSION}\\) ")
  message(FATAL_ERROR "packaging/debian/changelog.in: the top entry is not version "
    "${LEXOMAT_DEBIAN_VERSION}; add an entry for it")
endif()

include(${PROJECT_SOURCE_DIR}/cmake/gzip.cmake)
if(LEXOMAT_GZIP)
  set(LEXOMAT_DEBIAN_CHANGELOG ${LEXOMAT_DEBIAN_DIR}/compressed/changelog.Debian.gz)
  lexomat_gzip(${LEXOMAT_DEBIAN_DIR}/changelog.Debian ${LEXOMAT_DEBIAN_CHANGELOG})
  add_custom_target(lexomat_debian_changelog ALL DEPENDS ${LEXOMAT_DEBIAN_CHANGELOG})
  # The copyright and the changelog in /usr/share/doc/<package> of each package.
  function(lexomat_debian_docs component package)
    install(FILES ${LEXOMAT_DEBIAN_DIR}/copyright ${LEXOMAT_DEBIAN_CHANGELOG}
      DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package}
      COMPONENT ${component} EXCLUDE_FROM_ALL)
  endfunction()
  lexomat_debian_docs(program lexomat)
  lexomat_debian_docs(development liblexomat-dev)
  if(LEXOMAT_HAS_SHARED)
    lexomat_debian_docs(runtime ${LEXOMAT_RUNTIME_PACKAGE})
  endif()
else()
  message(STATUS "lexomat: no gzip, the Debian packages would lack their changelog")
endif()

set(CPACK_PACKAGE_NAME lexomat)
set(CPACK_PACKAGE_VENDOR "the lexomat authors")
set(CPACK_PACKAGE_CONTACT "${LEXOMAT_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_INSTALL_DIRECTORY lexomat)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack-options.cmake)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program development)
if(LEXOMAT_HAS_SHARED)
  list(APPEND CPACK_COMPONENTS_ALL runtime)
  set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS runtime) # Depends: liblexomat1 (= the same version)
endif()
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${LEXOMAT_DEBIAN_REVISION})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# Each description: the synopsis, then the long description.
set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME lexomat)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PROGRAM_DESCRIPTION "frequency dictionary of a text file
The lexomat program reads a text file line by line, cuts every line into
words and counts each distinct word, keeping the words in the order of their
first appearance. It writes the counts as a semicolon-separated listing on
standard output, ready for a spreadsheet or a script.
.
lexomat is made for short texts: its table holds 500 distinct words of at
most 29 characters. Its companion lexomat-all writes the same listing for a
text of any size, with any number of distinct words and exact counts. Words
are compared byte for byte, so texts in any 8-bit code table and in UTF-8 are
counted.")

set(LEXOMAT_LIBRARY_DESCRIPTION "liblexomat is a small library, callable from C and C++, with the word
frequency table and the word scanner of the lexomat program, a second
scanner that keeps only letters, and letter tests and case conversion for
Russian and English text in code pages 866 and 1251 and a third table.")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${LEXOMAT_RUNTIME_PACKAGE})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/debian/triggers)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "word frequency table and Cyrillic letter library
${LEXOMAT_LIBRARY_DESCRIPTION}
.
This package holds the shared library.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME liblexomat-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "word frequency table and Cyrillic letter library - development files
${LEXOMAT_LIBRARY_DESCRIPTION}
.
This package holds the headers, the static library, a CMake package and a
pkg-config file, and the manual pages of every function.")
include(CPack)
