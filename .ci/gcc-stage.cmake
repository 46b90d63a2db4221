# The gcc stage's build keeps only the line tables of the debug information (-g1): what a
# failed test prints is the same, the build of the whole tree on two cores takes minutes
# less (a test file compiles in about 0.72 of the time it takes with -g).
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG" CACHE STRING "")
