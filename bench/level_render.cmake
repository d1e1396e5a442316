# The level's frame and a pick on the 300 000-face synthetic level, on a real GL context (run
# under an X server: xvfb-run).
if(DODARI_BUILD_APP)
  dodari_add_bench(level_render_bench
    SOURCES level_render_bench.cpp ${CMAKE_SOURCE_DIR}/tests/render3d_gl/gl_harness.cpp
    LIBS dodari_level dodari_fixtures Qt6::Gui)
  target_include_directories(level_render_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/render3d_gl)
endif()
