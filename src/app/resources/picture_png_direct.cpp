// The direct PNG path: the common 8-bit RGB and RGBA files that are not interlaced,
// and whose inflated rows fit in 16 MiB, are read here. Their image data is inflated
// by libdeflate in one call into a buffer of exactly the size the header's dimensions
// need (a stream that would give more fails), then unfiltered and widened to RGBA.
// Inflating is most of a PNG's decoding time, and libdeflate does it in well under
// half of zlib's. Anything unusual about a file (other colour types and depths,
// interlacing, transparency chunks, damage of any kind) is left to libpng, whose
// answer is then the one given.
#include <emmintrin.h>
#include <libdeflate.h>

#include <cstring>
#include <memory>
#include <vector>

#include "app/resources/picture_formats.h"

namespace tavnor::app::resources::formats {

namespace {

// Rows of up to about 2,300 x 2,300 RGB pixels (typical pictures) take this path.
constexpr std::size_t max_direct_raw_bytes = 16 * 1024 * 1024;

std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           p[3];
}

bool chunk_is(const std::uint8_t* type, const char* name) {
    return std::memcmp(type, name, 4) == 0;
}

struct Decompressor {
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    ~Decompressor() { libdeflate_free_decompressor(d); }
    Decompressor() = default;
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
};

// One pixel's bytes, widened to 16-bit lanes. Four bytes are read in one load where
// they exist (a three-byte pixel brings its neighbour's first byte along, cleared
// by the caller's packing): assembling three bytes in a word first costs a stalled
// store-to-load forward per pixel.
template <int Bpp>
__m128i load_pixel(const std::uint8_t* p, bool last) {
    std::uint32_t word = 0;
    if (Bpp == 4 || !last) {
        std::memcpy(&word, p, 4);
    } else {
        word = std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16);
    }
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(word)), _mm_setzero_si128());
}

template <int Bpp>
void store_pixel(std::uint8_t* p, __m128i lanes) {
    const auto word = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(lanes, lanes)));
    if constexpr (Bpp == 4) {
        std::memcpy(p, &word, 4);
    } else {
        // From the register, not through a copy of the word in memory.
        p[0] = static_cast<std::uint8_t>(word);
        p[1] = static_cast<std::uint8_t>(word >> 8);
        p[2] = static_cast<std::uint8_t>(word >> 16);
    }
}

__m128i absolute(__m128i x) {
    return _mm_max_epi16(x, _mm_sub_epi16(_mm_setzero_si128(), x));
}

__m128i choose(__m128i mask, __m128i yes, __m128i no) {
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// The Paeth filter a pixel at a time, its channels side by side (the bytes of one
// pixel depend only on the pixel before, so the channels are independent), with the
// predictor's ties broken as the PNG standard orders them: left, above, upper left.
template <int Bpp>
void paeth_row(std::uint8_t* row, const std::uint8_t* prior, std::size_t length) {
    __m128i a = _mm_setzero_si128(), c = _mm_setzero_si128();
    for (std::size_t i = 0; i + Bpp <= length; i += Bpp) {
        const bool last = i + 4 > length;
        const __m128i b = load_pixel<Bpp>(prior + i, last);
        const __m128i x = load_pixel<Bpp>(row + i, last);
        const __m128i pa = absolute(_mm_sub_epi16(b, c));
        const __m128i pb = absolute(_mm_sub_epi16(a, c));
        const __m128i pc = absolute(_mm_add_epi16(_mm_sub_epi16(b, c), _mm_sub_epi16(a, c)));
        const __m128i smallest = _mm_min_epi16(pc, _mm_min_epi16(pa, pb));
        __m128i nearest = choose(_mm_cmpeq_epi16(smallest, pb), b, c);
        nearest = choose(_mm_cmpeq_epi16(smallest, pa), a, nearest);
        // Sums wrap at 256, as the filter's byte arithmetic does.
        a = _mm_and_si128(_mm_add_epi16(x, nearest), _mm_set1_epi16(0xff));
        store_pixel<Bpp>(row + i, a);
        c = b;
    }
}

// Sub and Average a pixel at a time as well: byte by byte, each byte waited for the
// one a pixel before it.
template <int Bpp>
void sub_row(std::uint8_t* row, std::size_t length) {
    __m128i a = _mm_setzero_si128();
    for (std::size_t i = 0; i + Bpp <= length; i += Bpp) {
        a = _mm_and_si128(_mm_add_epi16(load_pixel<Bpp>(row + i, i + 4 > length), a),
                          _mm_set1_epi16(0xff));
        store_pixel<Bpp>(row + i, a);
    }
}

template <int Bpp>
void average_row(std::uint8_t* row, const std::uint8_t* prior, std::size_t length) {
    __m128i a = _mm_setzero_si128();
    for (std::size_t i = 0; i + Bpp <= length; i += Bpp) {
        const bool last = i + 4 > length;
        const __m128i b = load_pixel<Bpp>(prior + i, last);
        const __m128i mean = _mm_srli_epi16(_mm_add_epi16(a, b), 1);
        a = _mm_and_si128(_mm_add_epi16(load_pixel<Bpp>(row + i, last), mean),
                          _mm_set1_epi16(0xff));
        store_pixel<Bpp>(row + i, a);
    }
}

// Undoes one row's filter in place; prior is the previous row, already unfiltered
// (all zeros for the first row).
template <int Bpp>
bool unfilter(std::uint8_t filter, std::uint8_t* row, const std::uint8_t* prior,
              std::size_t length) {
    switch (filter) {
        case 0:
            return true;
        case 1:
            sub_row<Bpp>(row, length);
            return true;
        case 2:
            for (std::size_t i = 0; i < length; ++i)
                row[i] = static_cast<std::uint8_t>(row[i] + prior[i]);
            return true;
        case 3:
            average_row<Bpp>(row, prior, length);
            return true;
        case 4:
            paeth_row<Bpp>(row, prior, length);
            return true;
        default:
            return false;
    }
}

template <int Bpp>
bool unfilter_image(std::uint8_t* raw, Size size, Output out) {
    const std::size_t length = std::size_t{size.width} * Bpp;
    const std::size_t stride = length + 1;
    const std::vector<std::uint8_t> zeros(length, 0);
    const std::uint8_t* prior = zeros.data();
    for (std::uint32_t y = 0; y < size.height; ++y) {
        std::uint8_t* line = raw + y * stride;
        std::uint8_t* row = line + 1;
        if (!unfilter<Bpp>(line[0], row, prior, length)) return false;
        std::uint8_t* target = out.data() + std::size_t{y} * size.width * 4;
        if constexpr (Bpp == 4) {
            std::memcpy(target, row, length);
        } else {
            // A word at a time: the fourth byte read is the next pixel's (or, for the
            // last pixel, the next row's filter byte or the first byte past the
            // rows, which the raw buffer keeps), replaced by the opaque alpha.
            const std::uint8_t* from = row;
            for (std::uint8_t* to = target; to != target + std::size_t{size.width} * 4;
                 to += 4, from += 3) {
                std::uint32_t word;
                std::memcpy(&word, from, 4);
                word = (word & 0x00ffffffu) | 0xff000000u;
                std::memcpy(to, &word, 4);
            }
        }
        prior = row;
    }
    return true;
}

}  // namespace

bool png_decode_direct(Bytes bytes, Size size, Output out) {
    constexpr std::size_t signature = 8, header = 8, checksum = 4;
    if (bytes.size() < signature || out.size() != std::size_t{size.width} * size.height * 4)
        return false;
    std::size_t at = signature;
    int bpp = 0;
    // The image data: one chunk's bytes in place, or several chunks' copied together.
    const std::uint8_t* data = nullptr;
    std::size_t data_length = 0;
    std::vector<std::uint8_t> joined;
    bool in_data = false, first = true;
    while (true) {
        if (bytes.size() - at < header + checksum) return false;
        const std::uint32_t length = be32(bytes.data() + at);
        const std::uint8_t* type = bytes.data() + at + 4;
        if (length > bytes.size() - at - header - checksum) return false;
        const std::uint8_t* body = type + 4;
        if (libdeflate_crc32(0, type, length + 4) != be32(body + length)) return false;
        at += header + length + checksum;
        if (first) {
            // 8-bit RGB or RGBA, deflate, standard filters, no interlacing.
            if (!chunk_is(type, "IHDR") || length != 13) return false;
            if (Size{be32(body), be32(body + 4)} != size || body[8] != 8 || body[10] != 0 ||
                body[11] != 0 || body[12] != 0) {
                return false;
            }
            if (body[9] == 2)
                bpp = 3;
            else if (body[9] == 6)
                bpp = 4;
            else
                return false;
            first = false;
            continue;
        }
        if (chunk_is(type, "IDAT")) {
            if (!in_data) {
                data = body;
                data_length = length;
                in_data = true;
            } else {
                if (joined.empty()) {
                    // Room for every chunk still to come, so that joining copies each once.
                    joined.reserve(data_length + (bytes.size() - at));
                    joined.assign(data, data + data_length);
                }
                joined.insert(joined.end(), body, body + length);
                data = joined.data();
                data_length = joined.size();
            }
            continue;
        }
        if (in_data) break;  // the image data is complete
        // Transparency changes the colours; an unknown critical chunk is an error.
        if (chunk_is(type, "tRNS") || (type[0] & 0x20) == 0) {
            if (!chunk_is(type, "PLTE")) return false;
        }
        if (chunk_is(type, "IEND")) return false;
    }
    const std::size_t raw_size = std::size_t{size.height} * (std::size_t{size.width} * bpp + 1);
    // The inflated rows are held whole beside the picture; larger pictures go
    // through libpng, which holds a row at a time.
    if (raw_size > max_direct_raw_bytes) return false;
    // One byte more than the rows, so that the last pixel of the last row can be
    // read as a word.
    const std::unique_ptr<std::uint8_t[]> raw(new std::uint8_t[raw_size + 1]);
    raw[raw_size] = 0;
    Decompressor inflater;
    if (inflater.d == nullptr) return false;
    std::size_t produced = 0;
    if (libdeflate_zlib_decompress(inflater.d, data, data_length, raw.get(), raw_size, &produced) !=
            LIBDEFLATE_SUCCESS ||
        produced != raw_size) {
        return false;
    }
    return bpp == 3 ? unfilter_image<3>(raw.get(), size, out)
                    : unfilter_image<4>(raw.get(), size, out);
}

}  // namespace tavnor::app::resources::formats
