golf_add_bench(bench_services SOURCES services_bench.cpp LIBS golf_services)
