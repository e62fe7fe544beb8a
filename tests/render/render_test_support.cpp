/*
 * Gives the render tests shared renderers, builders for draw commands, a PNG decoder and a check
 * of frames against stored images. The check saves the frame as a PNG in a scratch folder, decodes
 * that file and the reference through libpng, and counts the bytes that differ. Both renderers are
 * function-local statics, so the tests of one process draw with the same objects. With
 * TAVNOR_REBASELINE set to 1 nothing is compared and the reference is overwritten.
 */
#include "render_test_support.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "render/embedded_fonts.h"

namespace tavnor::render::testing {

Renderer& standard_renderer() {
    static Renderer renderer = std::move(Renderer::standard().value());
    return renderer;
}

Renderer& primary_only_renderer() {
    // With a single font in the list there is nothing to fall back to, so tests can reach the
    // missing-glyph path even on machines that have CJK fonts.
    static Renderer renderer =
        std::move(Renderer::create({assets::dejavu_sans, assets::dejavu_sans_size}).value());
    return renderer;
}

Command fill(float x, float y, float w, float h, Color color, float radius) {
    return Command::Rect{{x, y, w, h}, color, radius};
}
Command push_clip(float x, float y, float w, float h) {
    return Command::PushClip{{x, y, w, h}};
}
Command pop_clip() {
    return Command::PopClip{};
}
Command text(std::string s, float x, float y, float size, Color color) {
    return Command::Text{std::move(s), x, y, size, color};
}

namespace {

struct MemoryReader {
    std::vector<std::uint8_t> bytes;
    // Count of bytes already handed to libpng. It never passes bytes.size(), so the subtraction in
    // read_from_memory cannot wrap.
    std::size_t at = 0;
};

// libpng's read callback: it must fill all of length or not return. png_error jumps to the setjmp
// in read_png_file, so the copy below runs only when enough bytes are left.
void read_from_memory(png_structp png, png_bytep out, png_size_t length) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (reader->bytes.size() - reader->at < length) png_error(png, "truncated");
    std::copy_n(reader->bytes.data() + reader->at, length, out);
    reader->at += length;
}

}  // namespace

DecodedPng read_png_file(const std::filesystem::path& path) {
    MemoryReader reader;
    {
        // A file that cannot be opened leaves bytes empty. libpng's first read, the 8-byte
        // signature, then fails and the caller gets a default DecodedPng.
        std::ifstream in(path, std::ios::binary);
        reader.bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    DecodedPng out;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        // A new value rather than out, which may be partly filled when the error strikes.
        return DecodedPng{};
    }
    png_set_read_fn(png, &reader, read_from_memory);
    png_read_info(png, info);
    out.width = png_get_image_width(png, info);
    out.height = png_get_image_height(png, info);
    out.color_type = png_get_color_type(png, info);
    out.bit_depth = png_get_bit_depth(png, info);
    // Only 8-bit RGBA is decoded. For other formats the header fields are set and rgba stays
    // empty, which matches_reference takes as no reference.
    if (out.color_type == PNG_COLOR_TYPE_RGB_ALPHA && out.bit_depth == 8) {
        out.rgba.resize(static_cast<std::size_t>(out.width) * out.height * 4);
        // Each entry points at a row inside rgba, so rgba must keep its size until the read ends.
        // In an image 10 pixels wide, row 3 starts at byte 120.
        rows.resize(out.height);
        for (std::uint32_t y = 0; y < out.height; ++y)
            rows[y] = out.rgba.data() + y * out.width * 4;
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return out;
}

std::filesystem::path scratch_dir(const std::string& name) {
    const auto dir = std::filesystem::path(TAVNOR_BINARY_DIR) / "render-test-files" / name;
    // Two callers using the same name share one folder, and the later call deletes the files of
    // the earlier one.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

::testing::AssertionResult matches_reference(const Frame& frame, const std::string& name) {
    const auto dir = std::filesystem::path(TAVNOR_FIXTURES_DIR) / "render";
    const auto reference = dir / (name + ".png");
    const auto failed = dir / (name + "-FAILED.png");
    const char* rebaseline = std::getenv("TAVNOR_REBASELINE");
    if (rebaseline && std::string(rebaseline) == "1") {
        if (auto saved = frame.save_png(reference); !saved) {
            return ::testing::AssertionFailure()
                   << "cannot write " << reference << ": " << to_string(saved.error());
        }
        return ::testing::AssertionSuccess();
    }
    // Compare in the PNG's own form (straight alpha), as the reference was written.
    const auto actual_path = scratch_dir("reference-" + name) / "actual.png";
    if (auto saved = frame.save_png(actual_path); !saved) {
        return ::testing::AssertionFailure() << "cannot encode: " << to_string(saved.error());
    }
    const DecodedPng expected = read_png_file(reference);
    const DecodedPng actual = read_png_file(actual_path);
    // Also reached when the reference exists but could not be decoded as 8-bit RGBA. The frame is
    // kept as the FAILED image so that it can be looked at.
    if (expected.rgba.empty()) {
        std::filesystem::copy_file(actual_path, failed,
                                   std::filesystem::copy_options::overwrite_existing);
        return ::testing::AssertionFailure()
               << "no reference " << reference << " (run with TAVNOR_REBASELINE=1)";
    }
    std::size_t differing = 0;
    // Frames of another size skip the byte loop, so the message then reports 0 differing bytes and
    // the two sizes tell what is wrong.
    if (expected.width == actual.width && expected.height == actual.height) {
        for (std::size_t i = 0; i < expected.rgba.size(); ++i)
            differing += expected.rgba[i] != actual.rgba[i];
        if (differing == 0) {
            // Clears the image left by an earlier failing run; remove does nothing if there is
            // none.
            std::filesystem::remove(failed);
            return ::testing::AssertionSuccess();
        }
    }
    std::filesystem::copy_file(actual_path, failed,
                               std::filesystem::copy_options::overwrite_existing);
    return ::testing::AssertionFailure()
           << name << ": " << differing << " bytes differ (size " << actual.width << "x"
           << actual.height << " vs " << expected.width << "x" << expected.height << "), wrote "
           << failed;
}

bool cjk_font_installed() {
    // Index 0 is the primary font and also the answer for a character no font covers, so only a
    // higher index proves a fallback.
    return standard_renderer().font_index(U'中') != 0;
}

}  // namespace tavnor::render::testing
