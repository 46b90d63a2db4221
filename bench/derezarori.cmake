# Derezarori: the cost of one tick of timer 310 with 65536 bins beside a naive item-by-item
# list, AddReading beside a std::map histogram (bench_derezarori); and the zero-loss run
# at 8000 reports per second (derezarori_zero_loss, a measuring program, not a test).
if(LR51_GUI)
  add_executable(bench_derezarori ${CMAKE_CURRENT_LIST_DIR}/BM_Derezarori.cpp ${CMAKE_CURRENT_LIST_DIR}/QtBenchmarkMain.cpp)
  target_link_libraries(bench_derezarori PRIVATE lr51_derezarori_core benchmark::benchmark Qt6::Widgets)

  add_executable(derezarori_zero_loss ${CMAKE_CURRENT_LIST_DIR}/DerezaroriZeroLoss.cpp)
  target_link_libraries(derezarori_zero_loss PRIVATE lr51_derezarori_core lr51::sim lr51::shell_testing
                        Qt6::Widgets Qt6::Test)
  lr51_version_record(derezarori_zero_loss 1 0 4 0)
endif()
