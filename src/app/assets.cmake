# The browser's artwork and what draws it: the icon sheet and backdrop PNGs, the
# settings gear SVG (rendered with librsvg onto cairo at start-up).
pkg_check_modules(APP_RSVG REQUIRED IMPORTED_TARGET librsvg-2.0)
pkg_check_modules(APP_CAIRO REQUIRED IMPORTED_TARGET cairo)
target_link_libraries(tavnor_app PUBLIC PkgConfig::APP_RSVG PkgConfig::APP_CAIRO)
tavnor_embed(tavnor_app icon_sheet_png ${PROJECT_SOURCE_DIR}/assets/icons.png)
tavnor_embed(tavnor_app backdrop_png ${PROJECT_SOURCE_DIR}/assets/backdrop.png)
tavnor_embed(tavnor_app settings_svg ${PROJECT_SOURCE_DIR}/assets/settings.svg)
