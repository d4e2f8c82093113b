golf_add_bench(bench_core_levels SOURCES core_levels_bench.cpp LIBS golf_menus simdjson::simdjson box2d::box2d)
