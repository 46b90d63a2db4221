# Paint cost of a full-width chart per frame: the chart's paint as built (kept static picture,
# series drawn over it) beside its uncached paint, the ways of drawing the series, and one
# memcpy of the picture, all in one program so the ratios come from one run.
if(LR51_GUI)
  add_executable(bench_chart ${CMAKE_CURRENT_LIST_DIR}/BM_ChartPaint.cpp ${CMAKE_CURRENT_LIST_DIR}/QtBenchmarkMain.cpp)
  target_link_libraries(bench_chart PRIVATE lr51::chart benchmark::benchmark Qt6::Widgets)
endif()
