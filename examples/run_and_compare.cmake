# Runs PROGRAM on INPUT and compares its standard output, byte for byte, with EXPECTED.
# EMULATOR: the words, separated by spaces, that run a cross-built PROGRAM here (empty: none).
# IGNORE_EOL: compare with CRLF and LF line ends taken as equal (a Windows program's text output).
separate_arguments(emulator UNIX_COMMAND "${EMULATOR}")
execute_process(COMMAND ${emulator} ${PROGRAM} ${INPUT} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} exited with ${rc}")
endif()
set(compare_options "")
if(IGNORE_EOL)
  set(compare_options --ignore-eol)
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${compare_options} ${OUTPUT} ${EXPECTED}
  RESULT_VARIABLE differ)
if(differ)
  message(FATAL_ERROR "output ${OUTPUT} differs from ${EXPECTED}")
endif()
