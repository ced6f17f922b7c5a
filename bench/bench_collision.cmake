# The collision world is measured side by side with Box2D 2.4 stepping the same circles and static shapes.
pkg_check_modules(BOX2D REQUIRED IMPORTED_TARGET box2d)
target_link_libraries(${name} PRIVATE PkgConfig::BOX2D)
