# The least a reader of an emulated hidraw node does for each report (poll, then read), for
# bench/hidraw_cost.sh to run beside lr51 log under lr51-hidraw-emu (built with it).
if(TARGET lr51-hidraw-emu)
  add_executable(hidraw_read_loop ${CMAKE_CURRENT_LIST_DIR}/HidrawReadLoop.cpp)
endif()
