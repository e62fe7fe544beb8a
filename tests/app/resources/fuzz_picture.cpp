// libFuzzer target over picture(): every format goes through the one entry. The first
// byte picks the pixel budget (the page's, or a small one on odd bytes, so that the
// budget's refusals are reached too); every pixmap that comes back must have the frame
// layout, with no colour byte above its alpha. A PNG that the direct path decodes must
// decode to the same pixels through libpng.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <vector>

#include "app/resources/image_phase.h"
#include "app/resources/picture.h"
#include "app/resources/picture_formats.h"

namespace {

void compare_png_paths(std::span<const std::uint8_t> bytes) {
    namespace formats = tavnor::app::resources::formats;
    if (formats::sniff(bytes) != formats::Format::Png) return;
    const std::optional<formats::Size> size = formats::png_size(bytes);
    if (!size || size->width == 0 || size->height == 0 ||
        std::uint64_t{size->width} * size->height > (1u << 20)) {
        return;
    }
    std::vector<std::uint8_t> direct(std::size_t{size->width} * size->height * 4);
    std::vector<std::uint8_t> reference(direct.size());
    if (!formats::png_decode_direct(bytes, *size, direct)) return;
    if (!formats::png_decode_libpng(bytes, *size, reference) || direct != reference) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint64_t budget = (data[0] & 1) ? 4096 : tavnor::app::resources::page_pixel_budget;
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);
    compare_png_paths(bytes);
    const tavnor::app::resources::Pixmap pixmap = tavnor::app::resources::picture(bytes, budget);
    if (!pixmap) return 0;
    const std::uint64_t pixels = std::uint64_t{pixmap->width} * pixmap->height;
    if (pixmap->width == 0 || pixmap->height == 0 || pixels > budget ||
        pixmap->pixels.size() != pixels * 4) {
        std::abort();
    }
    for (std::size_t i = 0; i < pixmap->pixels.size(); i += 4) {
        const std::uint8_t a = pixmap->pixels[i + 3];
        if (pixmap->pixels[i] > a || pixmap->pixels[i + 1] > a || pixmap->pixels[i + 2] > a)
            std::abort();
    }
    return 0;
}
