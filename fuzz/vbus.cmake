lr51_fuzz_target(NAME fuzz_bus_decoder SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_bus_decoder.cpp LIBS lr51::vbus)
