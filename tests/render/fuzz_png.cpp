// libFuzzer target: any bytes as a PNG file to decode; a decoded frame is converted
// for the window and drawn scaled.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "render/renderer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavnor::render;
    static Renderer renderer = std::move(Renderer::standard().value());
    auto frame = Frame::from_png({data, size});
    if (!frame) return 0;
    (void)frame->window_pixels();
    auto image = std::make_shared<const Frame>(std::move(*frame));
    (void)renderer.render(64, 64, {Command::Image{image, {0.5f, 0.5f, 63, 63}}});
    return 0;
}
