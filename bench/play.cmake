golf_add_bench(bench_play SOURCES play_bench.cpp LIBS golf_game box2d::box2d)
