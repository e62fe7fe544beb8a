// JPEG through libjpeg-turbo's libjpeg interface, which (unlike its TurboJPEG one)
// takes a memory limit, decodes CMYK files and lets us count progressive scans.
// Errors arrive by longjmp, messages are swallowed, and a file that ends early is
// refused instead of being shown with a grey bottom.
// jpeglib.h uses FILE and size_t without including their headers.
// clang-format off
#include <cstddef>
#include <cstdio>
// clang-format on

#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <vector>

#include "app/resources/picture_formats.h"

namespace tavnor::app::resources::formats {

namespace {

// Progressive files may repeat scans without end, each pass over the whole image.
constexpr int max_scans = 500;

struct Errors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    bool ended_early = false;
};

[[noreturn]] void fail(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<Errors*>(cinfo->err)->jump, 1);
}
void no_output(j_common_ptr) {}
void note_warning(j_common_ptr cinfo, int level) {
    auto* errors = reinterpret_cast<Errors*>(cinfo->err);
    if (level < 0 && errors->manager.msg_code == JWRN_JPEG_EOF) errors->ended_early = true;
}

void check_scans(j_common_ptr cinfo) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > max_scans) fail(cinfo);
}

// One decompressor, destroyed whatever way the decode ends.
struct Decoder {
    jpeg_decompress_struct cinfo{};
    Errors errors{};
    jpeg_progress_mgr progress{};
    Bytes source;
    long max_memory;
    bool created = false;

    Decoder(Bytes bytes, long max_memory) : source(bytes), max_memory(max_memory) {
        cinfo.err = jpeg_std_error(&errors.manager);
        errors.manager.error_exit = fail;
        errors.manager.output_message = no_output;
        errors.manager.emit_message = note_warning;
        progress.progress_monitor = check_scans;
    }
    // Called inside the functions that set the jump, since creating the decompressor
    // (out of memory) and attaching an empty source report through error_exit.
    void start() {
        jpeg_create_decompress(&cinfo);
        created = true;
        cinfo.mem->max_memory_to_use = max_memory;
        cinfo.progress = &progress;
        jpeg_mem_src(&cinfo, source.data(), static_cast<unsigned long>(source.size()));
    }
    ~Decoder() {
        if (created) jpeg_destroy_decompress(&cinfo);
    }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
};

bool read_header(Decoder& d, Size& size) {
    if (setjmp(d.errors.jump)) return false;
    d.start();
    if (jpeg_read_header(&d.cinfo, TRUE) != JPEG_HEADER_OK) return false;
    size = {d.cinfo.image_width, d.cinfo.image_height};
    return true;
}

// CMYK rows to RGBA. Adobe's files store the inks inverted, so that each byte is
// already 255 - ink and the colour is their product.
void cmyk_to_rgba(const std::uint8_t* cmyk, std::uint8_t* rgba, std::uint32_t width,
                  bool inverted) {
    for (std::uint32_t x = 0; x < width; ++x, cmyk += 4, rgba += 4) {
        unsigned c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        rgba[0] = static_cast<std::uint8_t>((c * k + 127) / 255);
        rgba[1] = static_cast<std::uint8_t>((m * k + 127) / 255);
        rgba[2] = static_cast<std::uint8_t>((y * k + 127) / 255);
        rgba[3] = 255;
    }
}

bool read_image(Decoder& d, Size size, Output out, std::uint8_t* cmyk_row) {
    if (setjmp(d.errors.jump)) return false;
    d.start();
    if (jpeg_read_header(&d.cinfo, TRUE) != JPEG_HEADER_OK) return false;
    if (Size{d.cinfo.image_width, d.cinfo.image_height} != size) return false;
    const bool cmyk = d.cinfo.jpeg_color_space == JCS_CMYK || d.cinfo.jpeg_color_space == JCS_YCCK;
    d.cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    if (!jpeg_start_decompress(&d.cinfo)) return false;
    if (Size{d.cinfo.output_width, d.cinfo.output_height} != size) return false;
    const std::size_t stride = std::size_t{size.width} * 4;
    while (d.cinfo.output_scanline < d.cinfo.output_height) {
        std::uint8_t* row = out.data() + d.cinfo.output_scanline * stride;
        JSAMPROW target = cmyk ? cmyk_row : row;
        if (jpeg_read_scanlines(&d.cinfo, &target, 1) != 1) return false;
        if (cmyk) cmyk_to_rgba(cmyk_row, row, size.width, d.cinfo.saw_Adobe_marker);
    }
    return !d.errors.ended_early;
}

}  // namespace

std::optional<Size> jpeg_size(Bytes bytes) {
    Decoder d(bytes, static_cast<long>(header_allocation_ceiling));
    Size size;
    if (!read_header(d, size)) return std::nullopt;
    return size;
}

bool jpeg_decode(Bytes bytes, Size size, Output out) {
    if (out.size() != std::size_t{size.width} * size.height * 4) return false;
    std::vector<std::uint8_t> cmyk_row(std::size_t{size.width} * 4);
    Decoder d(bytes, static_cast<long>(max_decoded_bytes));
    return read_image(d, size, out, cmyk_row.data());
}

}  // namespace tavnor::app::resources::formats
