if(TARGET dodari_script)
  dodari_add_bench(script_bench SOURCES script_bench.cpp LIBS dodari_script)
endif()
