dodari_add_bench(anim_bench SOURCES anim_bench.cpp LIBS dodari_render3d)
