golf_add_bench(bench_core SOURCES core_bench.cpp LIBS golf_core)
target_compile_definitions(bench_core PRIVATE
  GOLF_SOURCE_ASSETS_DIR="${CMAKE_CURRENT_SOURCE_DIR}/../assets")
