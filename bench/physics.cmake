golf_add_bench(bench_physics SOURCES physics_bench.cpp LIBS engine box2d::box2d)
