golf_add_bench(bench_play SOURCES play_bench.cpp LIBS golf_tools box2d::box2d)
# The shot lists the benchmark plays are read from the source tree.
target_compile_definitions(bench_play PRIVATE GOLF_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
