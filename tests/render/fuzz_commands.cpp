// libFuzzer target: any bytes as a frame size and a command list (raw float bits,
// so NaN, infinities and huge values come up), rendered and measured.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "render/renderer.h"

namespace {

// Turns the input into values in reading order. Past the end byte() gives 0 and at_ stays put, so
// a command begun near the end can still be completed without bounds checks in the callers.
class Reader {
  public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool done() const { return at_ >= size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    // Half the time a raw float, half a small number, so that drawing happens.
    float number() {
        // The low bit of one byte picks the form. The small numbers run from -128 * 1.5 + 30 =
        // -162 to 127 * 1.5 + 30 = 220.5, which puts many shapes in or near the frame.
        if (byte() & 1) {
            float f = 0;
            // A braced list is evaluated from left to right, so the same input gives the same
            // float on each run.
            std::uint8_t bits[4] = {byte(), byte(), byte(), byte()};
            std::memcpy(&f, bits, 4);
            return f;
        }
        return static_cast<float>(static_cast<std::int8_t>(byte())) * 1.5f + 30;
    }
    std::string text() {
        std::string s;
        // The length byte allows up to 255 characters. The done() check ends the text with the
        // input instead of padding it with zeros.
        for (std::size_t n = byte(); n > 0 && !done(); --n) s.push_back(static_cast<char>(byte()));
        return s;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

tavnor::render::Color color(Reader& in) {
    return {in.byte(), in.byte(), in.byte(), in.byte()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavnor::render;
    // Built on the first call and reused, so later inputs meet a renderer that has already drawn
    // others.
    static Renderer renderer = std::move(Renderer::standard().value());
    Reader in(data, size);
    // Either side can be 0, so refused frame sizes come up as well.
    const std::uint32_t width = in.byte() % 200, height = in.byte() % 200;
    std::vector<Command> commands;
    // Each turn reads at least one byte, so the loop ends with the input or at 256 commands.
    while (!in.done() && commands.size() < 256) {
        switch (in.byte() % 5) {
            case 0: {
                auto image = Frame::create(1 + in.byte() % 6, 1 + in.byte() % 6);
                if (!image) break;
                // The bytes are unrestricted, so a colour may exceed its alpha, which proper
                // premultiplied pixels never do.
                for (auto& b : image->pixels) b = in.byte();
                commands.push_back(
                    Command::Image{std::make_shared<const Frame>(std::move(*image)),
                                   {in.number(), in.number(), in.number(), in.number()}});
                break;
            }
            case 1:
                commands.push_back(Command::Rect{
                    {in.number(), in.number(), in.number(), in.number()}, color(in), in.number()});
                break;
            case 2: {
                std::string s = in.text();
                (void)renderer.measure(s, in.number());
                // The text is moved into the command only after it has been measured above.
                commands.push_back(Command::Text{std::move(s), in.number(), in.number(),
                                                 in.number() / 4, color(in)});
                break;
            }
            case 3:
                commands.push_back(
                    Command::PushClip{{in.number(), in.number(), in.number(), in.number()}});
                break;
            default:
                commands.push_back(Command::PopClip{});
        }
    }
    (void)renderer.render(width, height, commands);
    return 0;
}
