// Helpers shared by the render tests: one renderer with the standard fonts,
// shorthand for commands, reading PNG files back, and reference-image checks.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "render/renderer.h"

namespace tavnor::render::testing {

// The standard renderer (embedded font plus the system's fallbacks), built once.
Renderer& standard_renderer();
// A renderer with only the embedded font.
Renderer& primary_only_renderer();

Command fill(float x, float y, float w, float h, Color color, float radius = 0);
Command push_clip(float x, float y, float w, float h);
Command pop_clip();
Command text(std::string s, float x, float y, float size = 16, Color color = {0, 0, 0, 255});

// A PNG file decoded with libpng as straight RGBA bytes.
struct DecodedPng {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int color_type = -1;
    int bit_depth = 0;
    std::vector<std::uint8_t> rgba;
};
DecodedPng read_png_file(const std::filesystem::path& path);

// A fresh, empty folder for one test's files.
std::filesystem::path scratch_dir(const std::string& name);

// Compares frame with tests/fixtures/render/<name>.png; on a mismatch writes
// <name>-FAILED.png beside it. TAVNOR_REBASELINE=1 rewrites the reference.
::testing::AssertionResult matches_reference(const Frame& frame, const std::string& name);

// True when a fallback font covers CJK ideographs on this machine.
bool cjk_font_installed();

}  // namespace tavnor::render::testing
