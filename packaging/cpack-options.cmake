# Read by cpack for each generator (CPACK_PROJECT_CONFIG_FILE).
#
# Every Debian package has its own synopsis, the first line of its component's description;
# without the project's summary, CPack's DEB generator does not put that in front of it.
if(CPACK_GENERATOR STREQUAL "DEB")
  unset(CPACK_PACKAGE_DESCRIPTION_SUMMARY)
endif()
