/*
 * Builds a fixed list of drawing commands in painting order: background and header, a 4 by 5 grid
 * of cards, clipped panes, text, then thin separators. The counters rects and runs are carried
 * through the function and steer the padding near the end, which brings them to 500 and 150. The
 * list comes to 688 commands, and its ten images share one picture made once by photo().
 */
#include "page_scene.h"

#include <memory>
#include <string>

namespace tavnor::render::bench {

namespace {

std::shared_ptr<const Frame> photo(std::uint32_t w, std::uint32_t h) {
    Frame image = Frame::create(w, h).value();
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            // Rows are packed without padding at 4 bytes a pixel. Widening y first keeps the
            // product out of 32-bit arithmetic.
            std::uint8_t* p = image.pixels.data() + (static_cast<std::size_t>(y) * w + x) * 4;
            p[0] = static_cast<std::uint8_t>(x * 255 / w);
            p[1] = static_cast<std::uint8_t>(y * 255 / h);
            p[2] = static_cast<std::uint8_t>((x ^ y) & 0xFF);
            p[3] = 255;
        }
    }
    return std::make_shared<const Frame>(std::move(image));
}

}  // namespace

std::vector<Command> page_scene() {
    std::vector<Command> list;
    list.reserve(1024);
    list.push_back(Command::Rect{{0, 0, 1440, 900}, {255, 255, 255, 255}, 0});
    // Header bar and navigation pills.
    list.push_back(Command::Rect{{0, 0, 1440, 64}, {30, 34, 48, 255}, 0});
    for (int i = 0; i < 8; ++i) {
        list.push_back(Command::Rect{{40.0f + i * 110, 16, 96, 32}, {70, 80, 110, 255}, 16});
    }
    // A grid of cards, each with a border, a fill, a title bar and buttons.
    int rects = static_cast<int>(list.size());
    const auto image = photo(256, 192);
    int images = 0;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 5; ++col) {
            const float x = 40.5f + col * 276, y = 90.25f + row * 200;
            list.push_back(Command::Rect{{x, y, 260, 184}, {210, 214, 220, 255}, 8});
            // Inset by 1 on each side with a radius 1 smaller, so the rectangle beneath shows as
            // an even border 1 pixel wide.
            list.push_back(Command::Rect{{x + 1, y + 1, 258, 182}, {248, 249, 251, 255}, 7});
            list.push_back(Command::Rect{{x + 1, y + 1, 258, 28}, {232, 236, 244, 255}, 0});
            // The checkerboard test picks 3, 2, 3 and 2 cards in the four rows, which just reaches
            // the limit of 10.
            if (images < 10 && (row + col) % 2 == 0) {
                list.push_back(Command::Image{image, {x + 12, y + 40, 96, 72}});
                ++images;
            }
            for (int b = 0; b < 18; ++b) {
                const float bx = x + 120 + (b % 6) * 22, by = y + 40 + (b / 6) * 22;
                list.push_back(Command::Rect{
                    {bx, by, 18, 18}, {static_cast<std::uint8_t>(40 + b * 10), 120, 200, 200}, 4});
            }
            for (int line = 0; line < 2; ++line) {
                list.push_back(Command::Rect{
                    {x + 12, y + 130.5f + line * 10, 236, 1}, {200, 200, 200, 255}, 0});
            }
            // 3 for the card, 18 buttons and 2 lines; images are not counted. Starting from 10,
            // the 20 cards bring the count to 470.
            rects += 23;
        }
    }
    // Scrolling panes: clips with fractional edges and content straddling them.
    for (int pane = 0; pane < 4; ++pane) {
        const float x = 40.5f + pane * 345, y = 880;
        list.push_back(Command::PushClip{{x, y - 70.5f, 320.5f, 70}});
        // Relative to x the rectangles run from -10 to 334 and the clip from 0 to 320.5, so the
        // first and last cross its sides. These 20 are left out of rects.
        for (int i = 0; i < 5; ++i) {
            list.push_back(
                Command::Rect{{x - 10 + i * 70, y - 90, 64, 120}, {90, 160, 120, 255}, 6});
        }
        // Ends the pane's clip; without it the next pane and the text would be clipped too.
        list.push_back(Command::PopClip{});
    }
    // Text: 150 runs of 20 characters, 3,000 characters in all.
    const std::string words[] = {"The quick brown fox ", "jumps over the lazy ",
                                 "Lorem ipsum dolor si", "Tavnor renders text ",
                                 "Kerning: AV To Wa 12"};
    int runs = 0;
    for (int row = 0; row < 4 && runs < 150; ++row) {
        for (int col = 0; col < 5 && runs < 150; ++col) {
            const float x = 52.5f + col * 276, y = 95.25f + row * 200;
            list.push_back(Command::Text{words[(row + col) % 5], x, y, 15, {20, 24, 32, 255}});
            ++runs;
            for (int line = 0; line < 6 && runs < 150; ++line) {
                list.push_back(Command::Text{
                    words[(line + col) % 5], x, y + 116 + line * 11.0f, 12.5f, {60, 64, 72, 255}});
                ++runs;
            }
        }
    }
    // The grid supplies 7 runs a card, 140 in all; the other 10 go into the header bar on three
    // lines.
    while (runs < 150) {
        list.push_back(Command::Text{
            words[runs % 5], 1100.0f, 20.0f + (runs % 3) * 13, 11, {220, 220, 230, 255}});
        ++runs;
    }
    // Fill up to about 500 rectangles with thin separators.
    for (int i = 0; rects < 500; ++i, ++rects) {
        // With rects at 470, this adds 30 lines from y 70 to 113.5.
        list.push_back(Command::Rect{{40, 70.0f + i * 1.5f, 1360, 0.5f}, {230, 230, 235, 255}, 0});
    }
    return list;
}

}  // namespace tavnor::render::bench
