# ReadMeasurement through the in-process simulator with reports as fast as they are read:
# shows that the simulator is never what limits the tools' own benchmarks.
add_executable(bench_sim ${CMAKE_CURRENT_LIST_DIR}/BM_ReadMeasurementSim.cpp)
target_link_libraries(bench_sim PRIVATE lr51::sim lr51::device benchmark::benchmark benchmark::benchmark_main)
