if(TARGET dodari_app AND TARGET dodari_fixtures)
  dodari_add_bench(hover_bench SOURCES hover_bench.cpp LIBS dodari_app dodari_fixtures)
endif()
