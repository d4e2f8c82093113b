# bench_server: the load generator for golf-server (docs/server.md), beside pgbench.
if(TARGET golf_server)
  add_executable(bench_server server_bench.cpp)
  target_link_libraries(bench_server PRIVATE golf_server golf_docstore CLI11::CLI11 fmt::fmt
                                             Threads::Threads)
  target_include_directories(bench_server PRIVATE ${CMAKE_SOURCE_DIR})
endif()
