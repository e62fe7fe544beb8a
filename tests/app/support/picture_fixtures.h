// Image files for the picture tests: made at test time by ImageMagick (/usr/bin/convert)
// into a temporary folder, or written byte by byte where the case needs exact control
// (a PNG with chosen pixels, a GIF with a lying header or endless frames).
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace tavnor::app::testing {

using Bytes = std::vector<std::uint8_t>;

// Whether ImageMagick is installed where the tests look for it.
bool have_convert();

// The file `name` made by `convert ARGS... folder/name`; empty when convert fails.
Bytes convert(const std::string& name, const std::vector<std::string>& args);

// A PNG written with libpng: colour type and bit depth as libpng names them, rows of
// raw samples (big-endian for 16 bits), optionally Adam7-interlaced.
struct PngSpec {
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    int colour_type = 6;  // PNG_COLOR_TYPE_RGB_ALPHA
    int bit_depth = 8;
    bool interlaced = false;
    std::vector<std::uint8_t> samples = {};  // rows without filter bytes
    std::vector<std::uint8_t> palette = {};  // RGB triples for colour type 3
    std::vector<std::uint8_t> palette_alpha = {};
    int filters = -1;  // libpng's PNG_FILTER_* mask; -1 leaves libpng's choice
};

// Noisy, smoothly shaded samples like a photograph's, deterministic for a seed.
std::vector<std::uint8_t> photo_samples(std::uint32_t width, std::uint32_t height, int channels,
                                        std::uint32_t seed);
Bytes png(const PngSpec& spec);

// A PNG of width x height, every pixel the RGBA given.
Bytes solid_png(std::uint32_t width, std::uint32_t height,
                std::initializer_list<std::uint8_t> rgba);

// Rewrites the width and height of a PNG's header, with its checksum mended, so that
// the header states a size the data does not have.
Bytes with_png_size(Bytes png, std::uint32_t width, std::uint32_t height);

// A GIF of a screen width x height with a two-colour table (black, then the colour
// given) and `frames` images of 1 x 1 at the origin in colour index 1.
Bytes gif(std::uint16_t width, std::uint16_t height, std::size_t frames, std::uint8_t r,
          std::uint8_t g, std::uint8_t b);

// The bytes of a file.
Bytes read_file(const std::filesystem::path& path);

// The folder the fixtures are written to (created on first use, removed at exit).
const std::filesystem::path& fixture_folder();

}  // namespace tavnor::app::testing
