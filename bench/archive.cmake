# Catalogue load and path look-up speed.
dodari_add_bench(catalogue_bench SOURCES catalogue_bench.cpp LIBS dodari_archive)
