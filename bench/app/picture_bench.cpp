// Decoding pictures as the image phase does: 20 PNGs of 320 x 200 with photographic
// content (smooth shading under sensor-like noise, written by libpng with its default
// filters and compression, as cameras' and editors' exports are), and one 2048 x 2048
// JPEG of the same kind of content at quality 85 with 4:2:0 chroma.
// Run: taskset -c 2 build/bench/app/picture_bench --benchmark_repetitions=21
//      --benchmark_report_aggregates_only=true
// jpeglib.h uses FILE and size_t without including their headers.
// clang-format off
#include <cstddef>
#include <cstdio>
// clang-format on

#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "app/resources/picture.h"
#include "app/resources/picture_formats.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A deterministic photo-like RGB image: low-frequency shapes and light, plus noise.
std::vector<std::uint8_t> photo(std::uint32_t width, std::uint32_t height, std::uint32_t seed) {
    std::vector<std::uint8_t> rgb(std::size_t{width} * height * 3);
    // Both products wrap modulo 2^32, as unsigned arithmetic allows, so a given seed leads to the
    // same pixels in each run.
    std::uint32_t state = seed * 2654435761u + 1;
    const double phase = seed * 0.7;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const double u = double(x) / width, v = double(y) / height;
            // The two waves add at most 0.3 and 0.15 either way, so light stays between 0.05 and
            // 0.95 before tint and noise.
            const double light = 0.5 + 0.3 * std::sin(3.1 * u + phase) * std::cos(2.3 * v - phase) +
                                 0.15 * std::sin(17 * u * v + phase);
            for (int c = 0; c < 3; ++c) {
                // The state advances once per channel rather than once per pixel, so red, green
                // and blue get different noise.
                state = state * 1664525u + 1013904223u;
                // Four high bits give 0 to 15, moved to -8 to 7 levels of 1/255: a draw of 3
                // darkens the channel by 5 levels.
                const double noise = (int((state >> 24) & 15) - 8) / 255.0;
                const double tint = 0.8 + 0.2 * std::sin(5 * u + c * 2.1 + phase);
                // The clamp keeps value * 255 + 0.5 between 0.5 and 255.5, so the cast rounds to
                // the nearest level and fits a byte: 0.5 becomes 128.
                const double value = std::clamp(light * tint + noise, 0.0, 1.0);
                rgb[(std::size_t{y} * width + x) * 3 + c] =
                    static_cast<std::uint8_t>(value * 255 + 0.5);
            }
        }
    }
    return rgb;
}

// Write callback that encode_png registers with libpng. The io pointer is the Bytes being filled,
// and libpng may call this several times per file, so each piece goes at the end.
void append(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Encodes in memory as 8-bit RGB. The pixels must be packed, width * 3 bytes a row with no
// padding, because rows are found by offset alone.
Bytes encode_png(const std::vector<std::uint8_t>& rgb, std::uint32_t width, std::uint32_t height) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, append, nullptr);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (std::uint32_t y = 0; y < height; ++y) {
        png_write_row(png, rgb.data() + std::size_t{y} * width * 3);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes encode_jpeg(const std::vector<std::uint8_t>& rgb, std::uint32_t width, std::uint32_t height) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    // The error manager has to be in place before jpeg_create_compress, which may already report
    // through it.
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Starting from a null buffer and size 0 makes the library allocate the output and grow it as
    // needed; the caller then owns it.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults are derived from in_color_space, so that is set first. They include the 4:2:0
    // chroma, and a quality that the next call replaces.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 85, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
    while (cinfo.next_scanline < height) {
        JSAMPROW row =
            const_cast<JSAMPROW>(rgb.data() + std::size_t{cinfo.next_scanline} * width * 3);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    // Buffer and size describe the complete file only once jpeg_finish_compress has flushed it.
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    // Destroying the compressor does not release the memory destination's buffer.
    std::free(buffer);
    return out;
}

// Encoded on the first call and kept, so benchmarks that fetch the files before their timed loop
// do not measure the encoding. Seeds 1 to 20 make the pictures differ.
const std::vector<Bytes>& twenty_pngs() {
    static const std::vector<Bytes> files = [] {
        std::vector<Bytes> all;
        for (std::uint32_t i = 0; i < 20; ++i)
            all.push_back(encode_png(photo(320, 200, i + 1), 320, 200));
        return all;
    }();
    return files;
}

const Bytes& large_jpeg() {
    static const Bytes file = encode_jpeg(photo(2048, 2048, 99), 2048, 2048);
    return file;
}

constexpr std::uint64_t budget = 12'582'912;

// One iteration decodes the whole set, so the reported time is for 20 pictures; a result of 10 ms
// means 0.5 ms each.
void PngsOf320x200(benchmark::State& state) {
    const std::vector<Bytes>& files = twenty_pngs();
    std::size_t bytes = 0;
    for (const Bytes& f : files) bytes += f.size();
    for (auto _ : state) {
        for (const Bytes& f : files) {
            auto pixmap = tavnor::app::resources::picture(f, budget);
            if (!pixmap) state.SkipWithError("a PNG did not decode");
            benchmark::DoNotOptimize(pixmap);
        }
    }
    // Written out by hand, as is the divisor below: both must follow the number of files in
    // twenty_pngs.
    state.counters["files"] = 20;
    state.counters["KiB_each"] = double(bytes) / 20 / 1024;
}
BENCHMARK(PngsOf320x200)->Unit(benchmark::kMillisecond);

// The same files through libpng alone (zlib's inflate, libpng's filters), the path
// every PNG took before the direct one: the peer to compare with in the same run.
void PngsOf320x200ThroughLibpng(benchmark::State& state) {
    namespace formats = tavnor::app::resources::formats;
    const std::vector<Bytes>& files = twenty_pngs();
    // Four bytes a pixel, 256,000 in total, allocated once and overwritten by each picture, so
    // this allocation is not part of the time.
    std::vector<std::uint8_t> out(320 * 200 * 4);
    for (auto _ : state) {
        for (const Bytes& f : files) {
            if (!formats::png_decode_libpng(f, {320, 200}, out))
                state.SkipWithError("a PNG did not decode");
            benchmark::DoNotOptimize(out.data());
        }
    }
}
BENCHMARK(PngsOf320x200ThroughLibpng)->Unit(benchmark::kMillisecond);

void Jpeg2048(benchmark::State& state) {
    const Bytes& file = large_jpeg();
    for (auto _ : state) {
        auto pixmap = tavnor::app::resources::picture(file, budget);
        if (!pixmap) state.SkipWithError("the JPEG did not decode");
        benchmark::DoNotOptimize(pixmap);
    }
    state.counters["KiB"] = double(file.size()) / 1024;
}
BENCHMARK(Jpeg2048)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
