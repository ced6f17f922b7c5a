# The GUI frames draw the game's own font and textures from the source tree.
target_compile_definitions(${name} PRIVATE MORVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
