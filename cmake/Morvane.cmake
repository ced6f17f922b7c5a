find_package(PkgConfig REQUIRED)
find_package(OpenGL REQUIRED COMPONENTS OpenGL)
find_package(Threads REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(FLUIDSYNTH REQUIRED IMPORTED_TARGET fluidsynth)
pkg_check_modules(GLU REQUIRED IMPORTED_TARGET glu)

# morvane_library(<name>): the folder's sources (recursively, main.cpp excepted) become the OBJECT
# library morvane_<name>, registered for morvane_link_engine.
function(morvane_library name)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  if(NOT srcs)
    return()
  endif()
  add_library(morvane_${name} OBJECT ${srcs})
  target_include_directories(morvane_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(morvane_${name} PUBLIC Threads::Threads)
  set_property(GLOBAL APPEND PROPERTY MORVANE_ENGINE_LIBS morvane_${name})
endfunction()

# Links every engine library into an executable. Object files (not archives), so nothing is dropped.
function(morvane_link_engine target)
  get_property(libs GLOBAL PROPERTY MORVANE_ENGINE_LIBS)
  target_link_libraries(${target} PRIVATE ${libs})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()
