# cmake -DPROGRAM=... -DNAME=... -DSUMMARY=... -DINCLUDE=... [-DCOMMANDS=a;b] -DOUT=dir
#       -P MakeManPage.cmake
# The manual page of a program, made by help2man from its own --help and --version, so
# that page and help never part. With COMMANDS, the help of every command ("PROGRAM
# COMMAND --help") follows as a section of its own. Leaves OUT/NAME.1.
foreach(var PROGRAM NAME SUMMARY INCLUDE OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "MakeManPage.cmake: ${var} not set")
  endif()
endforeach()
find_program(HELP2MAN help2man REQUIRED)

set(includes -i ${INCLUDE})
if(COMMANDS)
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

execute_process(
  COMMAND ${HELP2MAN} --no-info --no-discard-stderr --section=1 --name=${SUMMARY} ${includes}
          --output=${OUT}/${NAME}.1 ${PROGRAM}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man ${PROGRAM} failed (${status})")
endif()
