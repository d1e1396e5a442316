dodari_add_bench(dcl_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/dcl_bench.cpp LIBS dodari_dcl)
