dodari_add_fuzzer(fuzz_explode SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_explode.cpp LIBS dodari_dcl)
