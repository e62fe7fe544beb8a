// Frame::save_png: the whole PNG is encoded in memory (the rows deflated by
// deflate_png_rows), and only then written to the file in one go: the signature, the
// header, one IDAT chunk per deflated strip and the end chunk.
#include <libdeflate.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <system_error>

#include "render/frame.h"
#include "render/png_deflate.h"

namespace tavnor::render {

namespace {

std::string os_error_text(int code) {
    return std::system_category().message(code) + " (os error " + std::to_string(code) + ")";
}

void put_big_endian32(std::uint8_t* out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

struct Span {
    const std::uint8_t* data;
    std::size_t size;
};

// Writes one chunk whose data is the pieces in order; false on a short write.
bool write_chunk(std::FILE* file, const char (&type)[5], std::initializer_list<Span> pieces) {
    std::size_t length = 0;
    for (const Span& piece : pieces) length += piece.size;
    if (length > 0x7FFFFFFFu) return false;  // a chunk's length field holds at most 2^31 - 1
    std::uint8_t head[8];
    put_big_endian32(head, static_cast<std::uint32_t>(length));
    std::copy(type, type + 4, head + 4);
    std::uint32_t crc = libdeflate_crc32(0, head + 4, 4);
    bool ok = std::fwrite(head, 1, 8, file) == 8;
    for (const Span& piece : pieces) {
        if (piece.size == 0) continue;
        crc = libdeflate_crc32(crc, piece.data, piece.size);
        ok = ok && std::fwrite(piece.data, 1, piece.size, file) == piece.size;
    }
    std::uint8_t tail[4];
    put_big_endian32(tail, crc);
    return ok && std::fwrite(tail, 1, 4, file) == 4;
}

// The PNG header: the size, 8-bit RGBA, deflate, adaptive filtering, not interlaced.
bool write_png(std::FILE* file, const Frame& frame, const PngImageData& data) {
    static constexpr std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::uint8_t header[13] = {};
    put_big_endian32(header, frame.width);
    put_big_endian32(header + 4, frame.height);
    header[8] = 8;  // bit depth
    header[9] = 6;  // colour type: RGBA
    bool ok = std::fwrite(signature, 1, sizeof signature, file) == sizeof signature &&
              write_chunk(file, "IHDR", {{header, sizeof header}});
    for (std::size_t i = 0; ok && i < data.strips.size(); ++i) {
        const DeflatedStrip& strip = data.strips[i];
        const Span head = i == 0 ? Span{data.header, 2} : Span{nullptr, 0};
        const Span tail = i + 1 == data.strips.size() ? Span{data.trailer, 4} : Span{nullptr, 0};
        ok = write_chunk(file, "IDAT", {head, {strip.bytes.get(), strip.size}, tail});
    }
    return ok && write_chunk(file, "IEND", {});
}

}  // namespace

std::expected<void, Error> Frame::save_png(const std::filesystem::path& path) const {
    if (!frame_size_allowed(width, height) ||
        pixels.size() != static_cast<std::size_t>(width) * height * 4) {
        return std::unexpected(Error::io("other: frame size does not match its pixels"));
    }
    std::expected<PngImageData, std::string> data = std::unexpected(std::string());
    try {
        data = deflate_png_rows(*this);
    } catch (const std::bad_alloc&) {
        return std::unexpected(Error::io("other: out of memory while encoding PNG"));
    }
    if (!data) return std::unexpected(Error::io("other: " + data.error()));

    errno = 0;
#ifdef _WIN32
    std::FILE* file = _wfopen(path.c_str(), L"wb");
#else
    std::FILE* file = std::fopen(path.c_str(), "wb");
#endif
    if (!file) return std::unexpected(Error::io(os_error_text(errno)));
    const bool written = write_png(file, *this, *data);
    const int write_errno = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written) return std::unexpected(Error::io(os_error_text(write_errno)));
    if (!closed) return std::unexpected(Error::io(os_error_text(errno)));
    return {};
}

}  // namespace tavnor::render
