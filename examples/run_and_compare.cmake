# Runs PROGRAM on INPUT and compares its standard output, byte for byte, with EXPECTED.
execute_process(COMMAND ${PROGRAM} ${INPUT} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} exited with ${rc}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT} ${EXPECTED} RESULT_VARIABLE differ)
if(differ)
  message(FATAL_ERROR "output ${OUTPUT} differs from ${EXPECTED}")
endif()
