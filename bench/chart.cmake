# Paint cost of a full-width chart per frame: the batched paint of CGraph beside the same
# series drawn with one line call per segment, both in one program so the ratio comes from
# one run.
if(LR51_GUI)
  add_executable(bench_chart ${CMAKE_CURRENT_LIST_DIR}/BM_ChartPaint.cpp ${CMAKE_CURRENT_LIST_DIR}/QtBenchmarkMain.cpp)
  target_link_libraries(bench_chart PRIVATE lr51::chart benchmark::benchmark Qt6::Widgets)
endif()
