# Makes the Windows zip in BUILD_DIR with CPACK, unpacks it into a scratch folder and checks it
# as a user would find it: the files it must hold; README.txt, LICENSE.txt and NEWS.txt with
# CR LF line ends and the readme without markup; the HTML manual pages with every reference to
# one of them (REFERENCES: NAME.SECTION=PAGE.SECTION, joined by commas) a link, and index.html
# linking each with the description of the page's NAME section as mandoc rendered it;
# lexomat.pc free of the build folder, and (with PKG_CONFIG) giving paths inside the unpacked
# folder; that lexomat.exe and lexomat-all.exe need no DLL but the system's (OBJDUMP); that
# each, run (under EMULATOR, when given) on SAMPLE, writes EXPECTED and the closing message,
# with Windows line ends; and that the example README.txt builds, by its gcc line run with C_COMPILER against
# the DLL and with -static, lists LICENSE.txt as lexomat.exe does.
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
    bin/lexomat.exe bin/lexomat-all.exe bin/liblexomat.dll
    include/lexomat/WSTR.h include/lexomat/SIMPSCAN.h include/lexomat/ruseng.h
    include/lexomat/lexomat_api.h include/lexomat/lexomat_version.h
    lib/liblexomat.a lib/liblexomat.dll.a
    lib/cmake/lexomat/lexomatConfig.cmake lib/pkgconfig/lexomat.pc
    doc/lexomat.1.html doc/lexomat-all.1.html doc/lexomat.3.html doc/icreate_WSTR.3.html
    doc/sValid_Word_s.3.html
    doc/cis_rusalphabet.3.html doc/index.html
    examples/CMakeLists.txt examples/count_words.c examples/upper1251.c examples/read_listing.py
    examples/cut-letters.txt examples/sample-1251.txt
    README.txt LICENSE.txt NEWS.txt)
  if(NOT EXISTS ${root}/${file})
    list(APPEND missing ${file})
  endif()
endforeach()
if(missing)
  file(GLOB_RECURSE present RELATIVE ${root} ${root}/*)
  message(FATAL_ERROR "${PACKAGE}.zip lacks: ${missing}\nit holds: ${present}")
endif()

# The texts for Windows users: CR LF line ends only; the readme is plain text for Notepad.
foreach(text README.txt LICENSE.txt NEWS.txt)
  file(READ ${root}/${text} hex HEX)
  string(REGEX REPLACE "(..)" " \\1" bytes "${hex}")
  string(REPLACE " 0d 0a" "" bare "${bytes}")
  if(NOT hex MATCHES "0d0a$" OR bare MATCHES " 0[ad]")
    message(FATAL_ERROR "${text}: a line does not end with CR LF")
  endif()
endforeach()
file(READ ${root}/README.txt readme)
foreach(markup "```" "<!--" "doc-test" "**" "](" "\n#")
  string(FIND "${readme}" "${markup}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "README.txt holds markup: ${markup}")
  endif()
endforeach()
if(readme MATCHES "\n[=-]+\n") # file(READ) drops the carriage returns
  message(FATAL_ERROR "README.txt holds markup: a line underlining a heading")
endif()

# The manual pages: every reference to a page of the zip is a link to a page that is there, and
# the index links every page, with the whole description of the page's NAME section (after the
# first " - " of what mandoc shows there, blanks folded).
string(REPLACE "," ";" references "${REFERENCES}")
file(GLOB pages RELATIVE ${root}/doc ${root}/doc/*.html)
list(REMOVE_ITEM pages index.html)
file(READ ${root}/doc/index.html index)
foreach(page IN LISTS pages)
  string(REPLACE "." "\\." page_pattern "${page}")
  if(NOT index MATCHES "<li><a href=\"${page_pattern}\">[^\n]*</a> &#8212; ([^\n]*)</li>\n")
    message(FATAL_ERROR "doc/index.html does not link ${page}")
  endif()
  set(entry "${CMAKE_MATCH_1}")
  file(READ ${root}/doc/${page} html)
  if(NOT html MATCHES "id=\"NAME\"[^\n]*\n<p class=\"Pp\">([^<]*)</p>")
    message(FATAL_ERROR "doc/${page}: no NAME section as mandoc writes it")
  endif()
  string(REGEX REPLACE "[ \n]+" " " name_line "${CMAKE_MATCH_1}")
  string(FIND "${name_line}" " - " at)
  math(EXPR at "${at} + 3")
  string(SUBSTRING "${name_line}" ${at} -1 description)
  string(STRIP "${description}" description)
  if(NOT entry STREQUAL description)
    message(FATAL_ERROR "doc/index.html: the entry of ${page} is \"${entry}\", its NAME "
      "section says \"${description}\"")
  endif()
  string(REGEX REPLACE "<!--([^-]|-[^-])*-->" "" html "${html}") # the page source's comments
  foreach(reference IN LISTS references)
    string(REGEX MATCH "^([^.=]+)\\.([0-9])=(.+)$" parts "${reference}")
    set(ref "<b>${CMAKE_MATCH_1}</b>(${CMAKE_MATCH_2})")
    if(NOT EXISTS ${root}/doc/${CMAKE_MATCH_3}.html)
      message(FATAL_ERROR "${reference}: no doc/${CMAKE_MATCH_3}.html")
    endif()
    string(REPLACE "<a href=\"${CMAKE_MATCH_3}.html\">${ref}</a>" "" rest "${html}")
    string(FIND "${rest}" "${ref}" bold)
    string(FIND "${rest}" " ${CMAKE_MATCH_1}(${CMAKE_MATCH_2})" plain)
    if(NOT bold EQUAL -1 OR NOT plain EQUAL -1)
      message(FATAL_ERROR "doc/${page}: ${CMAKE_MATCH_1}(${CMAKE_MATCH_2}) is not a link")
    endif()
  endforeach()
endforeach()

# lexomat.pc finds its prefix from its own place: no path of the build machine in it, and the
# paths pkg-config gives lie inside the unpacked folder.
set(pc ${root}/lib/pkgconfig/lexomat.pc)
file(READ ${pc} pc_text)
string(FIND "${pc_text}" "${BUILD_DIR}" at)
if(NOT pc_text MATCHES "(^|\n)prefix=\\\${pcfiledir}/\\.\\./\\.\\.\n" OR NOT at EQUAL -1)
  message(FATAL_ERROR "lexomat.pc is not relocatable:\n${pc_text}")
endif()
if(PKG_CONFIG)
  set(ENV{PKG_CONFIG_LIBDIR} ${root}/lib/pkgconfig)
  unset(ENV{PKG_CONFIG_PATH})
  unset(ENV{PKG_CONFIG_SYSROOT_DIR})
  execute_process(COMMAND ${PKG_CONFIG} --cflags --libs lexomat
    OUTPUT_VARIABLE flags RESULT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REGEX MATCHALL "-[IL][^ ]+" paths "${flags}")
  list(LENGTH paths count)
  if(NOT status EQUAL 0 OR count LESS 3)
    message(FATAL_ERROR "pkg-config --cflags --libs lexomat: exit ${status}: ${flags}")
  endif()
  get_filename_component(real_root ${root} REALPATH)
  foreach(path IN LISTS paths)
    string(SUBSTRING "${path}" 2 -1 dir)
    get_filename_component(dir "${dir}" REALPATH)
    string(FIND "${dir}/" "${real_root}/" at)
    if(NOT at EQUAL 0 OR NOT IS_DIRECTORY "${dir}")
      message(FATAL_ERROR "pkg-config gives ${path}, no folder inside the unpacked zip")
    endif()
  endforeach()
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
file(READ ${EXPECTED} expected)
hex_with_crlf("${expected}" expected)
hex_with_crlf("\nProgram terminated succesfully!\n" done)
foreach(program lexomat lexomat-all)
  # A static program imports from the system's DLLs only: the kernel, the C runtime and the
  # Windows API sets the runtime is reached through.
  if(OBJDUMP)
    execute_process(COMMAND ${OBJDUMP} -p ${root}/bin/${program}.exe
      OUTPUT_VARIABLE headers RESULT_VARIABLE status)
    string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${headers}")
    if(NOT status EQUAL 0 OR NOT imports)
      message(FATAL_ERROR "${OBJDUMP} -p ${program}.exe shows no imports")
    endif()
    foreach(import IN LISTS imports)
      string(REPLACE "DLL Name: " "" dll "${import}")
      string(TOLOWER "${dll}" dll)
      if(NOT dll MATCHES "^(kernel32|msvcrt|ucrtbase|api-ms-win-[a-z0-9-]+)\\.dll$")
        message(FATAL_ERROR "${program}.exe needs ${dll}, which is no system DLL")
      endif()
    endforeach()
  endif()

  execute_process(COMMAND ${EMULATOR} ${root}/bin/${program}.exe ${SAMPLE}
    WORKING_DIRECTORY ${scratch}
    OUTPUT_FILE ${scratch}/stdout ERROR_FILE ${scratch}/stderr RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${program}.exe ${SAMPLE}: exit ${status}")
  endif()
  file(READ ${scratch}/stdout out HEX)
  file(READ ${scratch}/stderr err HEX)
  if(NOT out STREQUAL expected)
    message(FATAL_ERROR "${program}.exe ${SAMPLE}: standard output differs from ${EXPECTED} "
      "with CR LF line ends:\n${out}")
  endif()
  if(NOT err STREQUAL done)
    message(FATAL_ERROR
      "${program}.exe ${SAMPLE}: standard error is not the closing message:\n${err}")
  endif()
endforeach()
# The example README.txt builds, with its own lines, in the unpacked folder: its gcc line run
# with C_COMPILER (folders with / for \), the DLL copied beside the program, and the program run
# on LICENSE.txt, whose listing must be that of lexomat.exe. Built again with -static, as the
# readme offers; each build is checked for the library it took.
if(NOT C_COMPILER)
  message(FATAL_ERROR "C_COMPILER: no compiler given to build a program against the zip")
endif()
if(NOT readme MATCHES "\n  gcc ([^\n]*examples\\\\count_words\\.c[^\n]*)\n  copy bin\\\\liblexomat\\.dll \\.\n  count_words\\.exe LICENSE\\.txt\n")
  message(FATAL_ERROR "README.txt: no lines \"gcc ... examples\\count_words.c ...\", "
    "\"copy bin\\liblexomat.dll .\" and \"count_words.exe LICENSE.txt\" to build and run the example")
endif()
string(REPLACE "\\" "/" gcc_arguments "${CMAKE_MATCH_1}")
separate_arguments(gcc_arguments NATIVE_COMMAND "${gcc_arguments}")
file(COPY ${root}/bin/liblexomat.dll DESTINATION ${root})
execute_process(COMMAND ${EMULATOR} ${root}/bin/lexomat.exe LICENSE.txt
  WORKING_DIRECTORY ${root} OUTPUT_FILE ${scratch}/licence.lexomat RESULT_VARIABLE status)
file(READ ${scratch}/licence.lexomat listing HEX)
if(NOT status EQUAL 0 OR NOT listing MATCHES "^224e554d42455222")  # "NUMBER"
  message(FATAL_ERROR "lexomat.exe LICENSE.txt: exit ${status}, standard output (hex) ${listing}")
endif()
foreach(link dll static)
  set(static "")
  if(link MATCHES "^static$") # not STREQUAL: "static" is also a variable here
    set(static -static)
  endif()
  file(REMOVE ${root}/count_words.exe)
  execute_process(COMMAND ${C_COMPILER} ${gcc_arguments} ${static}
    WORKING_DIRECTORY ${root} RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "README.txt's gcc line ${static}: exit ${status}:\n${log}")
  endif()
  execute_process(COMMAND ${EMULATOR} ${root}/count_words.exe LICENSE.txt
    WORKING_DIRECTORY ${root} OUTPUT_FILE ${scratch}/licence-${link} RESULT_VARIABLE status)
  file(READ ${scratch}/licence-${link} out HEX)
  if(NOT status EQUAL 0 OR NOT out STREQUAL listing)
    message(FATAL_ERROR "count_words.exe LICENSE.txt, linked ${static}: exit ${status}, "
      "standard output (hex) ${out}, not lexomat.exe's listing ${listing}")
  endif()
  # Which library it took: the DLL, or with -static the static library.
  if(OBJDUMP)
    execute_process(COMMAND ${OBJDUMP} -p ${root}/count_words.exe OUTPUT_VARIABLE headers)
    string(TOLOWER "${headers}" headers)
    set(took static)
    if(headers MATCHES "dll name: liblexomat\\.dll")
      set(took dll)
    endif()
    if(NOT took STREQUAL link)
      message(FATAL_ERROR "count_words.exe linked with \"${static}\" took the ${took} library")
    endif()
  endif()
endforeach()

message(STATUS "${PACKAGE}.zip: every file there, the texts with CR LF, the pages linked, "
  "lexomat.pc relocatable, lexomat.exe and lexomat-all.exe import only system DLLs and list "
  "the sample, "
  "the readme's example builds and lists the licence as lexomat.exe does")
