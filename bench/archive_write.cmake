# Archive rewriting against a plain file copy, and "Extract All data" throughput.
dodari_add_bench(archive_write_bench SOURCES archive_write_bench.cpp LIBS dodari_archive)
target_compile_definitions(archive_write_bench PRIVATE
  DODARI_BENCH_SCRATCH="${CMAKE_BINARY_DIR}/bench-scratch"
  DODARI_SAMPLE_GAME_DIR="${CMAKE_BINARY_DIR}/sample-game")
if(TARGET sample_game)
  add_dependencies(archive_write_bench sample_game)
endif()
