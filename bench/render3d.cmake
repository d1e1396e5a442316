dodari_add_bench(ftl_bench SOURCES ftl_bench.cpp LIBS dodari_render3d)
