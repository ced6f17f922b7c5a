# The interpreter is measured side by side with Lua 5.4 running the equivalent chunk.
pkg_check_modules(LUA54 REQUIRED IMPORTED_TARGET lua5.4)
target_link_libraries(${name} PRIVATE PkgConfig::LUA54)
