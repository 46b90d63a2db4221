# Reports per second that one lr51-sim serves to one, two, four and eight readers at once, through
# the virtual bus backend; bench/bus_readers.sh runs it beside a service at 20000/s.
add_executable(bench_bus ${CMAKE_CURRENT_LIST_DIR}/BM_BusReaders.cpp)
target_link_libraries(bench_bus PRIVATE lr51::vbus lr51::device benchmark::benchmark benchmark::benchmark_main)

# What one report costs through the bus in the reader and in the service, beside one
# read(2) from a pipe; bench/bus_cost.sh runs it beside a service at 8000/s.
add_executable(bench_bus_cost ${CMAKE_CURRENT_LIST_DIR}/BM_BusCost.cpp)
target_link_libraries(bench_bus_cost PRIVATE lr51::vbus lr51::device benchmark::benchmark benchmark::benchmark_main)
