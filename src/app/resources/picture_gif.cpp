// GIF through giflib, read from memory: the logical screen is the picture's size and
// only the first image is decoded, onto a transparent screen, so that endless frames
// cost nothing. A first image reaching outside the screen is refused: the decoder is
// held to the screen's dimensions.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/resources/picture_formats.h"

namespace tavnor::app::resources::formats {

namespace {

struct Reader {
    Bytes bytes;
    std::size_t at = 0;
};

int read_bytes(GifFileType* gif, GifByteType* out, int count) {
    auto* reader = static_cast<Reader*>(gif->UserData);
    const std::size_t n = std::min<std::size_t>(count < 0 ? 0 : static_cast<std::size_t>(count),
                                                reader->bytes.size() - reader->at);
    std::memcpy(out, reader->bytes.data() + reader->at, n);
    reader->at += n;
    return static_cast<int>(n);
}

// One giflib reader, closed whatever way the decode ends.
struct Decoder {
    Reader reader;
    GifFileType* gif = nullptr;

    explicit Decoder(Bytes bytes) : reader{bytes} {
        int error = 0;
        gif = DGifOpen(&reader, read_bytes, &error);
    }
    ~Decoder() {
        int error = 0;
        if (gif != nullptr) DGifCloseFile(gif, &error);
    }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
};

// The rows of an image in the order they are stored: interlaced images store every
// eighth row from 0, every eighth from 4, every fourth from 2, then every second from 1.
std::vector<int> stored_row_order(int height, bool interlaced) {
    std::vector<int> order;
    order.reserve(static_cast<std::size_t>(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y) order.push_back(y);
        return order;
    }
    constexpr int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        for (int y = starts[pass]; y < height; y += steps[pass]) order.push_back(y);
    }
    return order;
}

bool decode_first_image(GifFileType* gif, Size size, Output out, int transparent) {
    if (DGifGetImageDesc(gif) == GIF_ERROR) return false;
    const GifImageDesc& image = gif->Image;
    if (image.Left < 0 || image.Top < 0 || image.Width <= 0 || image.Height <= 0 ||
        std::uint64_t(image.Left) + std::uint64_t(image.Width) > size.width ||
        std::uint64_t(image.Top) + std::uint64_t(image.Height) > size.height) {
        return false;
    }
    const ColorMapObject* map = image.ColorMap != nullptr ? image.ColorMap : gif->SColorMap;
    if (map == nullptr || map->Colors == nullptr) return false;
    std::vector<GifPixelType> line(static_cast<std::size_t>(image.Width));
    for (const int row : stored_row_order(image.Height, image.Interlace)) {
        if (DGifGetLine(gif, line.data(), image.Width) == GIF_ERROR) return false;
        std::uint8_t* pixel =
            out.data() + ((std::size_t(image.Top) + row) * size.width + image.Left) * 4;
        for (const GifPixelType index : line) {
            if (index != transparent) {
                if (index < map->ColorCount) {
                    const GifColorType& c = map->Colors[index];
                    pixel[0] = c.Red, pixel[1] = c.Green, pixel[2] = c.Blue;
                }  // an index past the colour table is black
                pixel[3] = 255;
            }
            pixel += 4;
        }
    }
    return true;
}

}  // namespace

std::optional<Size> gif_size(Bytes bytes) {
    Decoder d(bytes);
    if (d.gif == nullptr || d.gif->SWidth < 0 || d.gif->SHeight < 0) return std::nullopt;
    return Size{static_cast<std::uint32_t>(d.gif->SWidth),
                static_cast<std::uint32_t>(d.gif->SHeight)};
}

bool gif_decode(Bytes bytes, Size size, Output out) {
    if (out.size() != std::size_t{size.width} * size.height * 4) return false;
    Decoder d(bytes);
    if (d.gif == nullptr || Size{static_cast<std::uint32_t>(d.gif->SWidth),
                                 static_cast<std::uint32_t>(d.gif->SHeight)} != size) {
        return false;
    }
    int transparent = -1;  // from the graphic control extension before the image
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(d.gif, &type) == GIF_ERROR) return false;
        switch (type) {
            case EXTENSION_RECORD_TYPE: {
                int code = 0;
                GifByteType* block = nullptr;
                if (DGifGetExtension(d.gif, &code, &block) == GIF_ERROR) return false;
                if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] == 4) {
                    GraphicsControlBlock control;
                    if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
                        transparent = control.TransparentColor;
                    }
                }
                while (block != nullptr) {
                    if (DGifGetExtensionNext(d.gif, &block) == GIF_ERROR) return false;
                }
                break;
            }
            case IMAGE_DESC_RECORD_TYPE:
                return decode_first_image(d.gif, size, out, transparent);
            default:
                return false;  // the end, or garbage, before any image
        }
    }
}

}  // namespace tavnor::app::resources::formats
