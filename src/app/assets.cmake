# The browser's artwork and what draws it: the icon sheet and backdrop PNGs, the
# settings gear SVG and the gear rendered from it with librsvg onto cairo by a build step
# (the tests render it again and compare).
pkg_check_modules(APP_RSVG REQUIRED IMPORTED_TARGET librsvg-2.0)
pkg_check_modules(APP_CAIRO REQUIRED IMPORTED_TARGET cairo)
target_link_libraries(tavnor_app PUBLIC PkgConfig::APP_RSVG PkgConfig::APP_CAIRO)
tavnor_embed(tavnor_app icon_sheet_png ${PROJECT_SOURCE_DIR}/assets/icons.png)
tavnor_embed(tavnor_app backdrop_png ${PROJECT_SOURCE_DIR}/assets/backdrop.png)
tavnor_embed(tavnor_app settings_svg ${PROJECT_SOURCE_DIR}/assets/settings.svg)
add_executable(tavnor_render_gear ${CMAKE_CURRENT_SOURCE_DIR}/tools/render_gear.cpp
               ${CMAKE_CURRENT_SOURCE_DIR}/shell/gear.cpp ${CMAKE_CURRENT_SOURCE_DIR}/error.cpp)
target_compile_options(tavnor_render_gear PRIVATE ${TAVNOR_WARNINGS})
target_include_directories(tavnor_render_gear PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(tavnor_render_gear PRIVATE tavnor_render PkgConfig::APP_RSVG PkgConfig::APP_CAIRO)
set(gear_rgba ${CMAKE_CURRENT_BINARY_DIR}/gear.rgba)
add_custom_command(
  OUTPUT ${gear_rgba}
  COMMAND tavnor_render_gear ${PROJECT_SOURCE_DIR}/assets/settings.svg ${gear_rgba}
  DEPENDS tavnor_render_gear ${PROJECT_SOURCE_DIR}/assets/settings.svg
  COMMENT "Rendering the settings gear"
  VERBATIM)
tavnor_embed(tavnor_app gear_rgba ${gear_rgba})
