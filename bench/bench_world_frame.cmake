# The world frame plays the demo level from the source tree's Data/.
target_compile_definitions(${name} PRIVATE MORVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
