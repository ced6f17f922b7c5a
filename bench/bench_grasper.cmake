# The painting frame plays the demo level, and the crowd and rocks use its models, from the source tree's Data/.
target_compile_definitions(${name} PRIVATE MORVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
