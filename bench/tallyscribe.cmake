# Tallyscribe's run figures: no reading lost at 8000 reports a second for 10 seconds, and
# for 30 seconds with a sync of 20 ms, the reading thread's longest stall, the processor
# share of a timed run beside the same run with a timer that polls without
# pause, and how closely TimeThread ends a run and answers its stop mark. The runs take
# their real length (about 75 s in all); every figure comes from one program run.
if(LR51_GUI)
  add_executable(bench_tallyscribe ${CMAKE_CURRENT_LIST_DIR}/BM_TallyscribeRun.cpp)
  target_link_libraries(bench_tallyscribe PRIVATE lr51_tallyscribe_core lr51::sim lr51::system
                        benchmark::benchmark benchmark::benchmark_main)
endif()
