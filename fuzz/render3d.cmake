# FTL models and TEA animations on arbitrary bytes, through the readers, writers and the object.
dodari_add_fuzzer(fuzz_ftl SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_ftl.cpp LIBS dodari_render3d)
dodari_add_fuzzer(fuzz_tea SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_tea.cpp LIBS dodari_render3d)
