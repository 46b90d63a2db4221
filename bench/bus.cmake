# Reports per second that one lr51-sim serves to one, two, four and eight readers at once, through
# the virtual bus backend; bench/bus_readers.sh runs it beside a service at 20000/s.
add_executable(bench_bus ${CMAKE_CURRENT_LIST_DIR}/BM_BusReaders.cpp)
target_link_libraries(bench_bus PRIVATE lr51::vbus lr51::device benchmark::benchmark benchmark::benchmark_main)
