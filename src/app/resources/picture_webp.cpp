// WebP through libwebp. Still images decode straight into the output; animated ones
// go through the demuxer, whose first frame is decoded into its place on the
// transparent canvas (a first frame has nothing under it to blend with), so that
// no second canvas is allocated.
#include <webp/decode.h>
#include <webp/demux.h>

#include "app/resources/picture_formats.h"

namespace tavnor::app::resources::formats {

namespace {

std::optional<WebPBitstreamFeatures> features(Bytes bytes) {
    WebPBitstreamFeatures f;
    if (WebPGetFeatures(bytes.data(), bytes.size(), &f) != VP8_STATUS_OK) return std::nullopt;
    return f;
}

// Decodes a still bitstream of `size` into out at (x, y) of a canvas `stride` bytes wide.
bool decode_still(const std::uint8_t* data, std::size_t length, Output out, std::size_t offset,
                  int stride) {
    return WebPDecodeRGBAInto(data, length, out.data() + offset, out.size() - offset, stride) !=
           nullptr;
}

struct Demuxer {
    WebPDemuxer* demux = nullptr;
    WebPIterator frame{};
    bool have_frame = false;
    explicit Demuxer(Bytes bytes) {
        const WebPData data{bytes.data(), bytes.size()};
        demux = WebPDemux(&data);
        if (demux != nullptr) have_frame = WebPDemuxGetFrame(demux, 1, &frame) != 0;
    }
    ~Demuxer() {
        if (have_frame) WebPDemuxReleaseIterator(&frame);
        WebPDemuxDelete(demux);
    }
    Demuxer(const Demuxer&) = delete;
    Demuxer& operator=(const Demuxer&) = delete;
};

}  // namespace

std::optional<Size> webp_size(Bytes bytes) {
    const std::optional<WebPBitstreamFeatures> f = features(bytes);
    if (!f || f->width < 0 || f->height < 0) return std::nullopt;
    return Size{static_cast<std::uint32_t>(f->width), static_cast<std::uint32_t>(f->height)};
}

bool webp_decode(Bytes bytes, Size size, Output out) {
    if (out.size() != std::size_t{size.width} * size.height * 4) return false;
    const std::optional<WebPBitstreamFeatures> f = features(bytes);
    if (!f ||
        Size{static_cast<std::uint32_t>(f->width), static_cast<std::uint32_t>(f->height)} != size) {
        return false;
    }
    const int stride = static_cast<int>(size.width * 4);
    if (!f->has_animation) return decode_still(bytes.data(), bytes.size(), out, 0, stride);

    Demuxer d(bytes);
    if (!d.have_frame || WebPDemuxGetI(d.demux, WEBP_FF_CANVAS_WIDTH) != size.width ||
        WebPDemuxGetI(d.demux, WEBP_FF_CANVAS_HEIGHT) != size.height) {
        return false;
    }
    const WebPIterator& frame = d.frame;
    if (frame.x_offset < 0 || frame.y_offset < 0 || frame.width <= 0 || frame.height <= 0 ||
        std::uint64_t(frame.x_offset) + std::uint64_t(frame.width) > size.width ||
        std::uint64_t(frame.y_offset) + std::uint64_t(frame.height) > size.height) {
        return false;
    }
    // The frame's own header must agree with the place the demuxer gives it.
    WebPBitstreamFeatures inner;
    if (WebPGetFeatures(frame.fragment.bytes, frame.fragment.size, &inner) != VP8_STATUS_OK ||
        inner.width != frame.width || inner.height != frame.height) {
        return false;
    }
    const std::size_t offset =
        (std::size_t(frame.y_offset) * size.width + std::size_t(frame.x_offset)) * 4;
    return decode_still(frame.fragment.bytes, frame.fragment.size, out, offset, stride);
}

}  // namespace tavnor::app::resources::formats
