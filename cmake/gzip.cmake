# Compressing as Debian's packages want it: "gzip -9n" leaves out the file's name and time stamp,
# so the result depends on the text alone and every build makes the same bytes.
find_program(LEXOMAT_GZIP gzip DOC "gzip, to install the manual pages and changelogs compressed")
mark_as_advanced(LEXOMAT_GZIP)

# The rule that makes OUTPUT (ending in .gz) from SOURCE, through a copy of SOURCE beside it.
function(lexomat_gzip source output)
  string(REGEX REPLACE "\\.gz$" "" copy "${output}")
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
    COMMAND ${LEXOMAT_GZIP} -9nf ${copy}
    DEPENDS ${source}
    COMMENT "Compressing ${output}"
    VERBATIM)
endfunction()
