# Writes HTML, the index of the manual pages PAGES (their sources, joined by commas; cmake -P):
# a link to each NAME.SECTION.html with the page's whole description from its NAME section.
string(REPLACE "," ";" pages "${PAGES}")
set(items "")
foreach(page IN LISTS pages)
  get_filename_component(name ${page} NAME_WE)
  get_filename_component(section ${page} LAST_EXT)
  string(SUBSTRING "${section}" 1 -1 section)
  file(READ ${page} text)
  if(NOT text MATCHES "\n\\.SH NAME\n([^.][^\n]*(\n[^.][^\n]*)*)\n\\.SH")
    message(FATAL_ERROR "${page}: no NAME section")
  endif()
  # NAME is "NAME, NAME... \- DESCRIPTION": the description starts after the first " \- ", as
  # a name (lexomat\-all) or the description itself (8\-bit) may hold a "\-" of its own.
  string(REPLACE "\n" " " line "${CMAKE_MATCH_1}")
  string(FIND "${line}" " \\- " at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${page}: no \" \\- \" between the names and the description in NAME")
  endif()
  math(EXPR at "${at} + 4")
  string(SUBSTRING "${line}" ${at} -1 description)
  string(STRIP "${description}" description)
  string(REPLACE "\\-" "-" description "${description}")
  string(APPEND items "  <li><a href=\"${name}.${section}.html\"><b>${name}</b>(${section})</a>"
    " &#8212; ${description}</li>\n")
endforeach()
file(WRITE ${HTML} "<!DOCTYPE html>
<html>
<head>
  <meta charset=\"utf-8\">
  <title>lexomat manual pages</title>
</head>
<body>
<h1>lexomat manual pages</h1>
<ul>
${items}</ul>
</body>
</html>
")
