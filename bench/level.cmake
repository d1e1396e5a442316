dodari_add_bench(level_bench SOURCES level_bench.cpp LIBS dodari_level dodari_fixtures)
