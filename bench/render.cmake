# Frames per second of a large model drawn face by face and as batches, on a real GL context
# (run under an X server: xvfb-run).
dodari_add_bench(render_bench
  SOURCES render_bench.cpp ${CMAKE_SOURCE_DIR}/tests/render3d_gl/gl_harness.cpp
  LIBS dodari_render3d Qt6::Gui)
target_include_directories(render_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/render3d_gl)
