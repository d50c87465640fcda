# Writes the manual page PAGE as the HTML file HTML with MANDOC (cmake -P, for the build's
# custom commands: mandoc writes to standard output). LINKS lists, joined by commas, every name
# a reference may give as NAME.SECTION=PAGE.SECTION: each reference "NAME(SECTION)" becomes a
# link to PAGE.SECTION.html, the name the pages get beside it.
get_filename_component(folder ${HTML} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
execute_process(COMMAND ${MANDOC} -Thtml -Oman=%N.%S.html ${PAGE}
  OUTPUT_VARIABLE html RESULT_VARIABLE status ERROR_VARIABLE messages)
if(NOT status EQUAL 0 OR NOT messages STREQUAL "")
  message(FATAL_ERROR "mandoc -Thtml ${PAGE}: exit ${status}\n${messages}")
endif()
# mandoc writes a reference of a man(7) page as <b>NAME</b>(SECTION), and within the list of
# the overview page as a link to its own anchor. Both become links to the page; the marker
# keeps a link made once from being made again.
string(REPLACE "," ";" links "${LINKS}")
foreach(link IN LISTS links)
  string(REGEX MATCH "^([^.=]+)\\.([0-9])=(.+)$" parts "${link}")
  set(ref "<b>${CMAKE_MATCH_1}</b>(${CMAKE_MATCH_2})")
  set(marker "@@lexomat-link ${CMAKE_MATCH_1}.${CMAKE_MATCH_2}@@")
  string(REPLACE "<a class=\"permalink\" href=\"#${CMAKE_MATCH_1}\">${ref}</a>" "${marker}"
    html "${html}")
  string(REPLACE "${ref}" "${marker}" html "${html}")
  string(REPLACE "${marker}" "<a href=\"${CMAKE_MATCH_3}.html\">${ref}</a>" html "${html}")
endforeach()
file(WRITE ${HTML} "${html}")
