# A log line formatted by Tallyscribe's LogLine and written through CLineFile, as its
# logging does for every reading, against the fastest rate an instrument delivers.
if(TARGET lr51_tallyscribe_core)
  add_executable(bench_shell ${CMAKE_CURRENT_LIST_DIR}/BM_LogLineWrite.cpp)
  target_link_libraries(bench_shell PRIVATE lr51::shell lr51_tallyscribe_core
    benchmark::benchmark benchmark::benchmark_main)
endif()
