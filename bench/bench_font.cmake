# The font texture is read from the demo data.
target_compile_definitions(${name} PRIVATE MORVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
