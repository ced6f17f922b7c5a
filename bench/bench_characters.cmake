# The character draws use the demo body model from the source tree's Data/.
target_compile_definitions(${name} PRIVATE MORVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
