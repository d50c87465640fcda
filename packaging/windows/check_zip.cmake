# Makes the Windows zip in BUILD_DIR with CPACK, unpacks it into a scratch folder and checks it
# as a user would find it: the files it must hold, that lexomat.exe needs no DLL but the
# system's (OBJDUMP), and that lexomat.exe, run (under EMULATOR, when given) on SAMPLE, writes
# EXPECTED and the closing message, with Windows line ends.
set(scratch ${BUILD_DIR}/windows-zip-check)
file(REMOVE_RECURSE ${scratch})
file(MAKE_DIRECTORY ${scratch}/unpacked)

execute_process(COMMAND ${CPACK} -G ZIP -B ${scratch} --config ${BUILD_DIR}/CPackConfig.cmake
  WORKING_DIRECTORY ${BUILD_DIR} RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
set(zip ${scratch}/${PACKAGE}.zip)
if(NOT status EQUAL 0 OR NOT EXISTS ${zip})
  message(FATAL_ERROR "cpack -G ZIP made no ${PACKAGE}.zip:\n${log}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${zip}
  WORKING_DIRECTORY ${scratch}/unpacked RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot unpack ${zip}")
endif()
set(root ${scratch}/unpacked/${PACKAGE})

set(missing "")
foreach(file
    bin/lexomat.exe bin/liblexomat.dll
    include/lexomat/WSTR.h include/lexomat/SIMPSCAN.h include/lexomat/ruseng.h
    include/lexomat/lexomat_api.h
    lib/liblexomat.a lib/liblexomat.dll.a
    lib/cmake/lexomat/lexomatConfig.cmake lib/pkgconfig/lexomat.pc
    doc/lexomat.1.html doc/lexomat.3.html doc/icreate_WSTR.3.html doc/sValid_Word_s.3.html
    doc/cis_rusalphabet.3.html
    README.md LICENSE)
  if(NOT EXISTS ${root}/${file})
    list(APPEND missing ${file})
  endif()
endforeach()
if(missing)
  file(GLOB_RECURSE present RELATIVE ${root} ${root}/*)
  message(FATAL_ERROR "${PACKAGE}.zip lacks: ${missing}\nit holds: ${present}")
endif()

# A static program imports from the system's DLLs only: the kernel, the C runtime and the
# Windows API sets the runtime is reached through.
if(OBJDUMP)
  execute_process(COMMAND ${OBJDUMP} -p ${root}/bin/lexomat.exe
    OUTPUT_VARIABLE headers RESULT_VARIABLE status)
  string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${headers}")
  if(NOT status EQUAL 0 OR NOT imports)
    message(FATAL_ERROR "${OBJDUMP} -p lexomat.exe shows no imports")
  endif()
  foreach(import IN LISTS imports)
    string(REPLACE "DLL Name: " "" dll "${import}")
    string(TOLOWER "${dll}" dll)
    if(NOT dll MATCHES "^(kernel32|msvcrt|ucrtbase|api-ms-win-[a-z0-9-]+)\\.dll$")
      message(FATAL_ERROR "lexomat.exe needs ${dll}, which is no system DLL")
    endif()
  endforeach()
endif()

execute_process(COMMAND ${EMULATOR} ${root}/bin/lexomat.exe ${SAMPLE}
  WORKING_DIRECTORY ${scratch}
  OUTPUT_FILE ${scratch}/stdout ERROR_FILE ${scratch}/stderr RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "lexomat.exe ${SAMPLE}: exit ${status}")
endif()
# Standard output and error are in text mode: every line ends with CR LF. Compared as hex, as
# file(READ) as text would drop the carriage returns.
function(hex_with_crlf text var)
  string(HEX "${text}" hex)
  string(REGEX REPLACE "(..)" "\\1 " hex "${hex}")
  string(REPLACE "0a " "0d0a" hex "${hex}")
  string(REPLACE " " "" hex "${hex}")
  set(${var} "${hex}" PARENT_SCOPE)
endfunction()
file(READ ${scratch}/stdout out HEX)
file(READ ${scratch}/stderr err HEX)
file(READ ${EXPECTED} expected)
hex_with_crlf("${expected}" expected)
hex_with_crlf("\nProgram terminated succesfully!\n" done)
if(NOT out STREQUAL expected)
  message(FATAL_ERROR "lexomat.exe ${SAMPLE}: standard output differs from ${EXPECTED} "
    "with CR LF line ends:\n${out}")
endif()
if(NOT err STREQUAL done)
  message(FATAL_ERROR "lexomat.exe ${SAMPLE}: standard error is not the closing message:\n${err}")
endif()
message(STATUS "${PACKAGE}.zip: every file there, lexomat.exe imports only system DLLs and "
  "lists the sample")
