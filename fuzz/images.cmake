# Image decoders on arbitrary bytes.
dodari_add_fuzzer(fuzz_tga SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_tga.cpp LIBS dodari_images)
