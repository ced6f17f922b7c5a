# The glyph benchmark reads the generated stroke table from the source tree's tests.
target_compile_definitions(${name} PRIVATE MORVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
