# The suite's runs of the examples, included by CMakeLists.txt in lexomat's own build.
# cut-letters.txt holds words that the listing's readers stumble on: UTF-8 words of 15 and more
# Cyrillic letters, cut at 29 bytes inside a letter, the byte 0x85 inside the UTF-8 letter х,
# and alone (the ellipsis of code page 1251).

# example_NAME PROGRAM INPUT EXPECTED [FILTER...]: runs PROGRAM on INPUT (piped into the FILTER
# command, if any) and compares the output with EXPECTED. The test runs the script, not the
# program, so CTest does not put the emulator of a cross build before it: the script does. A
# Windows program writes CRLF line ends.
list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator)
function(lexomat_example name program input expected)
  list(JOIN ARGN "$<SEMICOLON>" filter)
  add_test(NAME example_${name}
    COMMAND ${CMAKE_COMMAND}
      "-DEMULATOR=${emulator}"
      -DIGNORE_EOL=${WIN32}
      "-DPROGRAM=${program}"
      "-DFILTER=${filter}"
      -DINPUT=${CMAKE_CURRENT_SOURCE_DIR}/${input}
      -DEXPECTED=${CMAKE_CURRENT_SOURCE_DIR}/${expected}
      -DOUTPUT=${CMAKE_CURRENT_BINARY_DIR}/${name}.out
      -P ${CMAKE_CURRENT_SOURCE_DIR}/run_and_compare.cmake)
endfunction()

lexomat_example(upper1251 $<TARGET_FILE:upper1251> sample-1251.txt sample-1251.expected)
# count_words prints what lexomat prints.
lexomat_example(count_words $<TARGET_FILE:count_words> cut-letters.txt cut-letters.listing)
lexomat_example(lexomat $<TARGET_FILE:lexomat> cut-letters.txt cut-letters.listing)

find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  set(reader ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/read_listing.py)
  lexomat_example(read_listing $<TARGET_FILE:lexomat> cut-letters.txt cut-letters.expected
    ${reader})
  lexomat_example(read_listing_cp1251 $<TARGET_FILE:lexomat> sample-1251.txt
    sample-1251.read.expected ${reader} --encoding cp1251)
else()
  foreach(name read_listing read_listing_cp1251)
    add_test(NAME example_${name} COMMAND ${CMAKE_COMMAND} -E echo
      "example_${name}: skipped, python3 was not found")
    set_tests_properties(example_${name} PROPERTIES SKIP_REGULAR_EXPRESSION "skipped, python3")
  endforeach()
endif()
