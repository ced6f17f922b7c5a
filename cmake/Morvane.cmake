find_package(PkgConfig REQUIRED)
find_package(OpenGL REQUIRED COMPONENTS OpenGL)
find_package(Threads REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(FLUIDSYNTH REQUIRED IMPORTED_TARGET fluidsynth)
pkg_check_modules(GLU REQUIRED IMPORTED_TARGET glu)
# Asked directly only for which keys the keyboard holds, which SDL cannot say after a window is rebuilt.
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)

# morvane_library(<name> [STANDALONE]): the folder's sources (recursively, main.cpp excepted) become the
# OBJECT library morvane_<name>, registered for morvane_link_engine unless STANDALONE (a library of another
# program, such as the model compiler). A subfolder with a CMakeLists.txt of its own is a library of its own
# and is left out.
function(morvane_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "STANDALONE" "" "")
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  file(GLOB_RECURSE sublists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(sublist IN LISTS sublists)
    get_filename_component(subdir ${sublist} DIRECTORY)
    string(LENGTH "${subdir}/" prefix_length)
    set(kept)
    foreach(src IN LISTS srcs)
      string(SUBSTRING "${src}" 0 ${prefix_length} head)
      if(NOT head STREQUAL "${subdir}/")
        list(APPEND kept ${src})
      endif()
    endforeach()
    set(srcs ${kept})
  endforeach()
  if(NOT srcs)
    return()
  endif()
  add_library(morvane_${name} OBJECT ${srcs})
  target_include_directories(morvane_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(morvane_${name} PUBLIC Threads::Threads)
  if(NOT arg_STANDALONE)
    set_property(GLOBAL APPEND PROPERTY MORVANE_ENGINE_LIBS morvane_${name})
  endif()
endfunction()

# The floors of the layout, bottom to top: the six engine folders one above the other, then the game's
# folders on one floor, the screens on the next, the program's top last. A folder includes and links only
# its own floor and those below it (tests/layers checks the includes). The model compiler stands beside the
# engine: it is built from the script language, the platform and the renderer's model-file records.
set(MORVANE_FLOOR_platform 0)
set(MORVANE_FLOOR_jas 1)
set(MORVANE_FLOOR_gui 2)
set(MORVANE_FLOOR_collision 3)
set(MORVANE_FLOOR_render 4)
set(MORVANE_FLOOR_model_compiler 4)
set(MORVANE_FLOOR_runtime 5)
foreach(folder world terrain characters controls skills objects effects)
  set(MORVANE_FLOOR_${folder} 6)
endforeach()
set(MORVANE_FLOOR_frontend 7)
set(MORVANE_FLOOR_editor 7)
set(MORVANE_FLOOR_shell 8)

# Links into an executable the engine libraries of the folder's floor and the floors below it, in the
# order they were registered. Object files (not archives), so nothing is dropped.
function(morvane_link_floor target folder)
  if(NOT DEFINED MORVANE_FLOOR_${folder})
    message(FATAL_ERROR "morvane_link_floor: ${folder} stands on no floor of the layout")
  endif()
  get_property(libs GLOBAL PROPERTY MORVANE_ENGINE_LIBS)
  set(kept)
  foreach(lib IN LISTS libs)
    string(REGEX REPLACE "^morvane_" "" lib_folder ${lib})
    if(MORVANE_FLOOR_${lib_folder} LESS_EQUAL MORVANE_FLOOR_${folder})
      list(APPEND kept ${lib})
    endif()
  endforeach()
  target_link_libraries(${target} PRIVATE ${kept})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()

# Links every engine library into an executable (the game, its tools, benches and fuzzers).
function(morvane_link_engine target)
  morvane_link_floor(${target} shell)
endfunction()
