# A log line formatted and written through CLineFile, as Tallyscribe's DataThread does for
# every reading, against the fastest rate an instrument delivers readings.
if(LR51_GUI)
  add_executable(bench_shell ${CMAKE_CURRENT_LIST_DIR}/BM_LogLineWrite.cpp)
  target_link_libraries(bench_shell PRIVATE lr51::shell benchmark::benchmark benchmark::benchmark_main)
endif()
