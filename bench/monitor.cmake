# Monitor's run figure: 8000 reports a second for 10 seconds through the whole window
# (worker, publication, chart paints) on the offscreen platform; whether Min and Max cover
# every reading the instrument delivered, what was lost, the process's processor share and
# how promptly the window thread answers meanwhile. The run takes its real length.
if(LR51_GUI)
  add_executable(bench_monitor ${CMAKE_CURRENT_LIST_DIR}/BM_MonitorRun.cpp ${CMAKE_CURRENT_LIST_DIR}/QtBenchmarkMain.cpp)
  target_link_libraries(bench_monitor PRIVATE lr51_monitor_core lr51::sim lr51::shell_testing
                        benchmark::benchmark Qt6::Widgets)
endif()
