if(TARGET dodari_script)
  dodari_add_bench(editor_bench SOURCES editor_bench.cpp LIBS dodari_script)
  target_include_directories(editor_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/script ${CMAKE_SOURCE_DIR}/tests)
endif()
