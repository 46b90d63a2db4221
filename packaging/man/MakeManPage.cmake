# cmake -DPROGRAM=... -DNAME=... -DSUMMARY=... -DINCLUDE=... [-DCOMMANDS=ON] -DOUT=dir
#       -P MakeManPage.cmake
# The manual page of a program, made by help2man from its own --help and --version, so
# that page and help never part. With COMMANDS, the help of every command that the
# program's --help lists under "Commands:" ("PROGRAM COMMAND --help") follows as a
# section of its own: a command added to the help is in the page. Leaves OUT/NAME.1.
foreach(var PROGRAM NAME SUMMARY INCLUDE OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "MakeManPage.cmake: ${var} not set")
  endif()
endforeach()
find_program(HELP2MAN help2man REQUIRED)

set(includes -i ${INCLUDE})
if(COMMANDS)
  # The names that begin the lines of the block "Commands:" (up to its blank line),
  # less help, whose help is the page itself.
  execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE top RESULT_VARIABLE status)
  string(FIND "${top}" "\nCommands:\n" at)
  if(NOT status EQUAL 0 OR at EQUAL -1)
    message(FATAL_ERROR "${PROGRAM} --help failed (${status}) or lists no commands")
  endif()
  math(EXPR at "${at} + 10")
  string(SUBSTRING "${top}" ${at} -1 block)
  string(FIND "${block}" "\n\n" end)
  string(SUBSTRING "${block}" 0 ${end} block)
  string(REGEX MATCHALL "\n  [a-z][a-z0-9-]*" names "${block}")
  list(TRANSFORM names REPLACE "^\n  " "")
  list(REMOVE_ITEM names help)
  set(COMMANDS ${names})
  set(text "[COMMANDS]\n")
  foreach(command IN LISTS COMMANDS)
    execute_process(COMMAND ${PROGRAM} ${command} --help OUTPUT_VARIABLE help
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${PROGRAM} ${command} --help failed (${status})")
    endif()
    # Shown as it is printed: roff's escape character doubled, and no line may begin
    # with a control character.
    string(REPLACE "\\" "\\e" help "${help}")
    string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
    string(APPEND text ".SS ${command}\n.nf\n${help}.fi\n")
  endforeach()
  file(WRITE ${OUT}/${NAME}-commands.h2m "${text}")
  list(APPEND includes -i ${OUT}/${NAME}-commands.h2m)
endif()

# The page is the program file's (a tool's --version names the tool, "Monitor 1.0.2.0",
# and its file is lumenrider51-monitor): NAME, the title and the version line say NAME
# and the version, the last word --version prints.
execute_process(COMMAND ${PROGRAM} --version OUTPUT_VARIABLE version RESULT_VARIABLE status
                OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REGEX MATCH "[^ \n]+$" version "${version}")
if(NOT status EQUAL 0 OR NOT version)
  message(FATAL_ERROR "${PROGRAM} --version failed (${status}) or printed no version")
endif()
execute_process(
  COMMAND ${HELP2MAN} --no-info --no-discard-stderr --section=1 --name=${SUMMARY} ${includes}
          "--version-string=${NAME} ${version}" --output=${OUT}/${NAME}.1 ${PROGRAM}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man ${PROGRAM} failed (${status})")
endif()
