# Runs PROGRAM on INPUT and compares its standard output, byte for byte, with EXPECTED.
# EMULATOR: the words, separated by spaces, that run a cross-built PROGRAM here (empty: none).
# FILTER: a command (a list) that PROGRAM's output is piped into; its output is compared then.
# IGNORE_EOL: compare with CRLF and LF line ends taken as equal (a Windows program's text output).
separate_arguments(emulator UNIX_COMMAND "${EMULATOR}")
set(filter "")
set(command "${PROGRAM} ${INPUT}")
if(FILTER)
  set(filter COMMAND ${FILTER})
  list(JOIN FILTER " " words)
  string(APPEND command " | ${words}")
endif()
execute_process(COMMAND ${emulator} ${PROGRAM} ${INPUT} ${filter} OUTPUT_FILE ${OUTPUT}
  RESULTS_VARIABLE codes)
foreach(rc IN LISTS codes)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${command}: exit codes ${codes}")
  endif()
endforeach()
set(compare_options "")
if(IGNORE_EOL)
  set(compare_options --ignore-eol)
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${compare_options} ${OUTPUT} ${EXPECTED}
  RESULT_VARIABLE differ)
if(differ)
  message(FATAL_ERROR "output ${OUTPUT} differs from ${EXPECTED}")
endif()
