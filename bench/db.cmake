golf_add_bench(bench_db SOURCES db_bench.cpp LIBS golf_docstore SQLite3::SQLite3)
