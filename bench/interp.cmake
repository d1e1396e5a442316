if(TARGET dodari_script)
  dodari_add_bench(interp_bench SOURCES interp_bench.cpp LIBS dodari_script)
endif()
