# Writes the manual page PAGE as the HTML file HTML with MANDOC (cmake -P, for the build's
# custom commands: mandoc writes to standard output). A page named in a cross reference is
# linked as NAME.SECTION.html, the name the pages get beside it.
get_filename_component(folder ${HTML} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
execute_process(COMMAND ${MANDOC} -Thtml -Oman=%N.%S.html ${PAGE}
  OUTPUT_FILE ${HTML} RESULT_VARIABLE status ERROR_VARIABLE messages)
if(NOT status EQUAL 0 OR NOT messages STREQUAL "")
  file(REMOVE ${HTML})
  message(FATAL_ERROR "mandoc -Thtml ${PAGE}: exit ${status}\n${messages}")
endif()
