# Read by cpack for each generator (CPACK_PROJECT_CONFIG_FILE).

# The Windows zip is not made without its manual pages as HTML, which need mandoc at configure
# time (packages.cmake passes its path as CPACK_LEXOMAT_MANDOC).
if(CPACK_GENERATOR STREQUAL "ZIP" AND NOT CPACK_LEXOMAT_MANDOC)
  message(FATAL_ERROR "lexomat: the zip would lack its manual pages: mandoc, which makes them "
    "into HTML, was not found when the build was configured. Install it (Debian: apt-get "
    "install mandoc) and configure the build again, or set LEXOMAT_MANDOC to its path.")
endif()

# Every Debian package has its own synopsis, the first line of its component's description;
# without the project's summary, CPack's DEB generator does not put that in front of it.
if(CPACK_GENERATOR STREQUAL "DEB")
  unset(CPACK_PACKAGE_DESCRIPTION_SUMMARY)
endif()
