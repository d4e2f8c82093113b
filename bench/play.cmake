golf_add_bench(bench_play SOURCES play_bench.cpp LIBS golf_tools box2d::box2d)
