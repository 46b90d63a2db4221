# libFuzzer target of lr51: the converter of `lr51 convert`, which reads files from outside.
lr51_fuzz_target(NAME fuzz_csv_convert SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_csv_convert.cpp
  LIBS lr51::cli)
