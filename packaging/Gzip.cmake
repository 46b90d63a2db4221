# cmake -DIN=file -DOUT=file.gz -P Gzip.cmake: compressed as Debian wants its documents,
# without a name or a time stamp, so that every build makes the same file.
find_program(GZIP gzip REQUIRED)
execute_process(COMMAND ${GZIP} -9 -n -c ${IN} OUTPUT_FILE ${OUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip ${IN} failed (${status})")
endif()
