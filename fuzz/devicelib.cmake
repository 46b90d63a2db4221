# libFuzzer targets of the device library: the configuration decoder with every shown
# form of its fields, and the serial-number parser.
lr51_fuzz_target(NAME fuzz_config_decoder SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_config_decoder.cpp
  LIBS lr51::device)
lr51_fuzz_target(NAME fuzz_serial_number SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_serial_number.cpp
  LIBS lr51::device)
