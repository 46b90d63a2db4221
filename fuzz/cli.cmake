# libFuzzer target of lr51: the converter of `lr51 convert`, which reads files from outside.
lr51_fuzz_target(NAME fuzz_csv_convert SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_csv_convert.cpp
  LIBS lr51::cli_convert)
# ... and the reading of `lr51 plot`, which draws any file it is given.
lr51_fuzz_target(NAME fuzz_plot_source SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_plot_source.cpp
  LIBS lr51::plot_data)
