// deflate_png_rows: a 1440 x 900 frame is 5 MB of rows, which zlib's fastest level takes
// some 10 ms to deflate on one core. The rows are cut into a few strips deflated at once,
// each raw stream primed with the 32 KiB of rows before it (as a single stream would
// see them) and ended with a sync flush so that the streams join into one; the
// Adler-32 sums of the strips are combined.
#include "render/png_deflate.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>

namespace tavnor::render {

namespace {

constexpr int deflate_level = 1;
constexpr int window_bits = 15;  // the whole 32 KiB window: PNG decoders accept any
constexpr int memory_level = 8;  // zlib's default
constexpr std::size_t max_strips = 4;
constexpr std::uint32_t min_strip_rows = 64;  // smaller strips cost more than they save
constexpr std::uint8_t filter_none = 0;
constexpr std::uint8_t filter_sub = 1;
constexpr std::uint32_t picture_samples = 64;  // pixels of a row looked at to choose its filter
constexpr int small_step = 16;                 // the largest change of a channel seen as smooth
constexpr std::size_t dictionary_bytes = 32768;

// Whether every pixel of the row has alpha 255, as a page frame's rows do: two pixels
// at a time, their alpha bytes masked out of a 64-bit word (byte order does not matter
// for the masks, which pick bytes 3 and 7 of each pair).
bool row_is_opaque(const std::uint8_t* pixels, std::uint32_t width) {
    std::uint64_t all = ~std::uint64_t{0};
    std::uint32_t i = 0;
    for (; i + 2 <= width; i += 2) {
        std::uint64_t two;
        std::memcpy(&two, pixels + i * 4, 8);
        all &= two;
    }
    std::uint8_t alpha = 255;
    for (int byte : {3, 7}) alpha &= reinterpret_cast<const std::uint8_t*>(&all)[byte];
    for (; i < width; ++i) alpha &= pixels[i * 4 + 3];
    return alpha == 255;
}

// One row of premultiplied pixels as straight alpha, rounded to nearest.
void unpremultiply_row(const std::uint8_t* in, std::uint8_t* out, std::uint32_t width) {
    for (std::uint32_t i = 0; i < width; ++i, in += 4, out += 4) {
        const std::uint32_t a = in[3];
        if (a == 255 || a == 0) {
            out[0] = a ? in[0] : 0, out[1] = a ? in[1] : 0, out[2] = a ? in[2] : 0, out[3] = a;
            continue;
        }
        for (int c = 0; c < 3; ++c) {
            const std::uint32_t v = (in[c] * 255u + a / 2) / a;
            out[c] = static_cast<std::uint8_t>(v > 255 ? 255 : v);
        }
        out[3] = static_cast<std::uint8_t>(a);
    }
}

// Row y as the encoder stores it: the frame's own bytes when opaque, else converted
// into `scratch` (width * 4 bytes).
const std::uint8_t* stored_row(const Frame& frame, std::uint32_t y, std::uint8_t* scratch) {
    const std::uint8_t* pixels = frame.pixel(0, y);
    if (row_is_opaque(pixels, frame.width)) return pixels;
    unpremultiply_row(pixels, scratch, frame.width);
    return scratch;
}

// Whether the row looks like picture content rather than page chrome, from a sample of
// its pixels: a quarter or more of them differ from the pixel to their left by a small step in
// every channel (gradients, photographs), and few by a sharp edge (glyphs, borders). Flat
// backgrounds, rules and text deflate best unfiltered, where glyphs repeat exactly;
// the Sub differences of picture content are small numbers that deflate much smaller,
// and faster, than its raw bytes.
bool row_is_picture(const std::uint8_t* row, std::uint32_t width) {
    if (width < picture_samples) return false;
    std::uint32_t smooth = 0, sharp = 0;
    for (std::uint32_t s = 0; s < picture_samples; ++s) {
        const std::size_t x = 1 + static_cast<std::size_t>(width - 1) * s / picture_samples;
        const std::uint8_t* pixel = row + x * 4;
        if (std::memcmp(pixel, pixel - 4, 4) == 0) continue;
        int step = 0;
        for (int c = 0; c < 4; ++c) step = std::max(step, std::abs(pixel[c] - pixel[c - 4]));
        smooth += step <= small_step;
        sharp += step > small_step;
    }
    return smooth >= picture_samples / 4 && smooth > 2 * sharp;
}

// PNG filter Sub (PNG section 9.2): each byte less the byte of the pixel to its left.
void sub_filter_row(const std::uint8_t* in, std::uint8_t* out, std::uint32_t width) {
    const std::size_t bytes = static_cast<std::size_t>(width) * 4;
    for (std::size_t i = 0; i < std::min<std::size_t>(4, bytes); ++i) out[i] = in[i];
    for (std::size_t i = 4; i < bytes; ++i) out[i] = static_cast<std::uint8_t>(in[i] - in[i - 4]);
}

// Row y filtered as the encoder stores it: its filter type in `filter`, and its bytes,
// which are the stored row itself for filter None, else written into `filtered`. Both
// scratch buffers hold width * 4 bytes. The choice depends on the row alone, so that the
// strip before a seam and the dictionary after it see the same bytes.
const std::uint8_t* filtered_row(const Frame& frame, std::uint32_t y, std::uint8_t* scratch,
                                 std::uint8_t* filtered, std::uint8_t& filter) {
    const std::uint8_t* row = stored_row(frame, y, scratch);
    if (!row_is_picture(row, frame.width)) {
        filter = filter_none;
        return row;
    }
    filter = filter_sub;
    sub_filter_row(row, filtered, frame.width);
    return filtered;
}

// The rows [first, last) of the frame, deflated into a raw stream.
class StripDeflater {
  public:
    StripDeflater(const Frame& frame, std::uint32_t first, std::uint32_t last, bool final_strip)
        : frame_(frame), first_(first), last_(last), final_(final_strip) {}

    // Runs on its own thread: touches nothing shared but the frame, read-only.
    void run() {
        try {
            error_ = deflate_strip();
        } catch (const std::bad_alloc&) {
            error_ = "out of memory";
        }
    }

    const std::string& error() const { return error_; }
    uLong adler() const { return adler_; }
    std::size_t input_size() const {
        return static_cast<std::size_t>(last_ - first_) * (row_bytes() + 1);
    }
    DeflatedStrip take() { return std::move(out_); }

  private:
    std::size_t row_bytes() const { return static_cast<std::size_t>(frame_.width) * 4; }

    // The last 32 KiB the stream held before this strip, so that matches reach back
    // across the seam just as they would in one stream.
    std::vector<std::uint8_t> dictionary(std::uint8_t* scratch, std::uint8_t* filtered) const {
        const std::size_t stored = row_bytes() + 1;
        const std::uint32_t rows = static_cast<std::uint32_t>(
            std::min<std::size_t>(first_, (dictionary_bytes + stored - 1) / stored));
        std::vector<std::uint8_t> bytes;
        bytes.reserve(rows * stored);
        for (std::uint32_t y = first_ - rows; y < first_; ++y) {
            std::uint8_t filter = filter_none;
            const std::uint8_t* row = filtered_row(frame_, y, scratch, filtered, filter);
            bytes.push_back(filter);
            bytes.insert(bytes.end(), row, row + row_bytes());
        }
        if (bytes.size() > dictionary_bytes)
            bytes.erase(bytes.begin(), bytes.end() - dictionary_bytes);
        return bytes;
    }

    // Gives zlib room for more output, keeping what it wrote.
    void grow(z_stream& stream, std::size_t& capacity) {
        const std::size_t bigger = capacity * 2;
        std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[bigger]);
        std::memcpy(bytes.get(), out_.bytes.get(), out_.size);
        out_.bytes = std::move(bytes);
        capacity = bigger;
        stream.next_out = out_.bytes.get() + out_.size;
        stream.avail_out =
            static_cast<uInt>(std::min<std::size_t>(capacity - out_.size, UINT32_MAX));
    }

    // Feeds one piece of input through deflate, growing the output as it fills.
    bool feed(z_stream& stream, std::size_t& capacity, const std::uint8_t* data, std::size_t size,
              int flush) {
        adler_ = libdeflate_adler32(static_cast<std::uint32_t>(adler_), data,
                                    size);  // vectorised, unlike zlib's
        stream.next_in = const_cast<Bytef*>(data);
        stream.avail_in = static_cast<uInt>(size);
        for (;;) {
            const int status = deflate(&stream, flush);
            out_.size = static_cast<std::size_t>(stream.next_out - out_.bytes.get());
            if (status == Z_STREAM_ERROR) return false;
            const bool done = flush == Z_FINISH ? status == Z_STREAM_END
                                                : stream.avail_in == 0 && stream.avail_out > 0;
            if (done) return true;
            if (stream.avail_out == 0)
                grow(stream, capacity);
            else if (status == Z_BUF_ERROR)
                return false;
        }
    }

    std::string deflate_strip() {
        z_stream stream{};
        if (deflateInit2(&stream, deflate_level, Z_DEFLATED, -window_bits, memory_level,
                         Z_DEFAULT_STRATEGY) != Z_OK)
            return "cannot start deflate";
        struct End {
            z_stream& s;
            ~End() { deflateEnd(&s); }
        } end{stream};

        std::vector<std::uint8_t> scratch(row_bytes());
        std::vector<std::uint8_t> filtered(row_bytes());
        if (first_ > 0) {
            const auto primer = dictionary(scratch.data(), filtered.data());
            if (deflateSetDictionary(&stream, primer.data(), static_cast<uInt>(primer.size())) !=
                Z_OK)
                return "cannot prime deflate";
        }
        std::size_t capacity = std::max<std::size_t>(deflateBound(&stream, input_size()), 1024);
        out_.bytes.reset(new std::uint8_t[capacity]);
        stream.next_out = out_.bytes.get();
        stream.avail_out = static_cast<uInt>(std::min<std::size_t>(capacity, UINT32_MAX));

        for (std::uint32_t y = first_; y < last_; ++y) {
            std::uint8_t filter = filter_none;
            const std::uint8_t* row =
                filtered_row(frame_, y, scratch.data(), filtered.data(), filter);
            const bool last_row = y + 1 == last_;
            const int flush = !last_row ? Z_NO_FLUSH : final_ ? Z_FINISH : Z_SYNC_FLUSH;
            if (!feed(stream, capacity, &filter, 1, Z_NO_FLUSH) ||
                !feed(stream, capacity, row, row_bytes(), flush)) {
                return "deflate failed";
            }
        }
        return {};
    }

    const Frame& frame_;
    const std::uint32_t first_;
    const std::uint32_t last_;
    const bool final_;
    uLong adler_ = 1;  // of this strip alone, from Adler-32's start value, as adler32_combine wants
    DeflatedStrip out_;
    std::string error_;
};

std::size_t strip_count(std::uint32_t height) {
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return std::clamp<std::size_t>(std::min<std::size_t>(cores, height / min_strip_rows), 1,
                                   max_strips);
}

}  // namespace

std::expected<PngImageData, std::string> deflate_png_rows(const Frame& frame) {
    const std::size_t count = strip_count(frame.height);
    std::vector<StripDeflater> strips;
    strips.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto first = static_cast<std::uint32_t>(frame.height * i / count);
        const auto last = static_cast<std::uint32_t>(frame.height * (i + 1) / count);
        strips.emplace_back(frame, first, last, i + 1 == count);
    }
    // The first strip runs here; the others on threads, or here too when none starts.
    std::vector<std::thread> threads;
    std::size_t inline_from = count;
    for (std::size_t i = 1; i < count; ++i) {
        try {
            threads.emplace_back([&strip = strips[i]] { strip.run(); });
        } catch (const std::system_error&) {
            inline_from = i;
            break;
        }
    }
    strips[0].run();
    for (std::size_t i = inline_from; i < count; ++i) strips[i].run();
    for (std::thread& thread : threads) thread.join();

    PngImageData data;
    data.header[0] = 0x78;  // deflate, 32 KiB window
    data.header[1] = 0x01;  // fastest compression, no dictionary; (0x78 * 256 + 0x01) % 31 == 0
    uLong adler = adler32(0, nullptr, 0);
    for (StripDeflater& strip : strips) {
        if (!strip.error().empty()) return std::unexpected(strip.error());
        adler = adler32_combine(adler, strip.adler(), static_cast<z_off_t>(strip.input_size()));
        data.strips.push_back(strip.take());
    }
    for (int i = 0; i < 4; ++i) data.trailer[i] = static_cast<std::uint8_t>(adler >> (24 - 8 * i));
    return data;
}

}  // namespace tavnor::render
