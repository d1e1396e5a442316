# Showing the catalogue in the window's tree view and opening folders (run under an X server:
# xvfb-run).
if(TARGET dodari_app)
  dodari_add_bench(tree_bench SOURCES tree_bench.cpp LIBS dodari_app Qt6::Widgets Qt6::Test)
endif()
