// libFuzzer target over picture(): every format goes through the one entry. The first
// byte picks the pixel budget (the page's, or a small one on odd bytes, so that the
// budget's refusals are reached too); every pixmap that comes back must have the frame
// layout, with no colour byte above its alpha.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "app/resources/image_phase.h"
#include "app/resources/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint64_t budget = (data[0] & 1) ? 4096 : tavnor::app::resources::page_pixel_budget;
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);
    const tavnor::app::resources::Pixmap pixmap = tavnor::app::resources::picture(bytes, budget);
    if (!pixmap) return 0;
    const std::uint64_t pixels = std::uint64_t{pixmap->width} * pixmap->height;
    if (pixmap->width == 0 || pixmap->height == 0 || pixels > budget ||
        pixmap->pixels.size() != pixels * 4) {
        std::abort();
    }
    for (std::size_t i = 0; i < pixmap->pixels.size(); i += 4) {
        const std::uint8_t a = pixmap->pixels[i + 3];
        if (pixmap->pixels[i] > a || pixmap->pixels[i + 1] > a || pixmap->pixels[i + 2] > a) std::abort();
    }
    return 0;
}
