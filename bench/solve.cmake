golf_add_bench(bench_solve SOURCES solve_bench.cpp LIBS golf_tools)
