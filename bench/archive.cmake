# Catalogue load and path look-up speed.
dodari_add_bench(catalogue_bench SOURCES catalogue_bench.cpp LIBS dodari_archive)
# Extraction of many entries in one folder.
dodari_add_bench(extract_bench SOURCES extract_bench.cpp LIBS dodari_archive)
