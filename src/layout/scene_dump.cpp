// The text form of a Scene shared by tavnor-dump and the golden tests.
#include <cmath>
#include <cstdio>
#include <ostream>
#include <sstream>
#include <string>
#include <variant>

#include "layout/scene.h"

namespace tavnor::layout {

namespace {

// At most two decimals, trailing zeros dropped, and no "-0".
void number(std::string& out, float value) {
    // The longest finite float has 39 digits before the point; with a sign, the point, two
    // decimals and the final null that is 44 bytes.
    char buffer[64];
    double rounded = std::round(static_cast<double>(value) * 100.0) / 100.0;
    // A value such as -0.004 rounds to -0, which compares equal to 0 and is replaced by a plain 0
    // here; printf would otherwise keep the sign.
    if (rounded == 0) rounded = 0;
    std::snprintf(buffer, sizeof buffer, "%.2f", rounded);
    std::string text = buffer;
    // Trimming stops at the point, so 100.00 loses its decimals but keeps its own zeros: "100.",
    // then "100". 12.50 becomes "12.5".
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    out += text;
}

void rect(std::string& out, const render::Rect& r) {
    number(out, r.x);
    out += ' ';
    number(out, r.y);
    out += ' ';
    number(out, r.width);
    out += ' ';
    number(out, r.height);
}

void colour(std::string& out, const render::Color& c) {
    char buffer[16];
    // Two hex digits a channel, alpha last: opaque black is "#000000ff".
    std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x%02x", c.r, c.g, c.b, c.a);
    out += buffer;
}

void quoted(std::string& out, const std::string& text) {
    out += '"';
    for (char c : text) {
        // The backslash is escaped as well as the quote, so that a backslash ending the text
        // cannot be read as escaping the closing quote.
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
}

// Lines are gathered into blocks of about this size before they go to the stream.
constexpr std::size_t flush_size = 64 * 1024;

void flush(std::ostream& stream, std::string& out) {
    stream.write(out.data(), static_cast<std::streamsize>(out.size()));
    out.clear();
}

}  // namespace

void write_dump(std::ostream& stream, const Scene& scene) {
    std::string out = "height ";
    number(out, scene.height);
    out += '\n';
    for (const BoxNode& box : scene.boxes) {
        // Tested before a line is added, so a block holds whole lines and may pass flush_size by
        // the last of them.
        if (out.size() >= flush_size) flush(stream, out);
        out += "box ";
        rect(out, box.rect);
        out += " content ";
        rect(out, box.content);
        // Only the index of the id is written, not its document or generation.
        out += " node " + std::to_string(box.node.index) + '\n';
    }
    for (const render::Command& command : scene.commands) {
        if (out.size() >= flush_size) flush(stream, out);
        std::visit(
            [&](const auto& c) {
                using T = std::decay_t<decltype(c)>;
                if constexpr (std::is_same_v<T, render::Command::Rect>) {
                    out += "rect ";
                    rect(out, c.rect);
                    out += ' ';
                    colour(out, c.color);
                    out += ' ';
                    number(out, c.radius);
                } else if constexpr (std::is_same_v<T, render::Command::Text>) {
                    out += "text ";
                    number(out, c.x);
                    out += ' ';
                    number(out, c.y);
                    out += ' ';
                    number(out, c.size);
                    out += ' ';
                    colour(out, c.color);
                    out += ' ';
                    quoted(out, c.text);
                } else if constexpr (std::is_same_v<T, render::Command::Image>) {
                    out += "image ";
                    rect(out, c.rect);
                    out += ' ';
                    // Only the picture's size is shown, so two pictures of equal size dump alike;
                    // a null image reads "0x0".
                    out += c.image ? std::to_string(c.image->width) + 'x' +
                                         std::to_string(c.image->height)
                                   : std::string("0x0");
                } else if constexpr (std::is_same_v<T, render::Command::PushClip>) {
                    out += "clip ";
                    rect(out, c.rect);
                } else {
                    // This branch takes every alternative not named above, so a new kind of
                    // command needs its own branch or it is dumped as "pop".
                    out += "pop";
                }
            },
            command.op);
        out += '\n';
    }
    // Writes what is left since the last full block; for a small scene this is the only write.
    flush(stream, out);
}

std::string dump(const Scene& scene) {
    std::ostringstream out;
    write_dump(out, scene);
    // Calling str() on an rvalue stream lets the text be moved out of its buffer instead of
    // copied.
    return std::move(out).str();
}

}  // namespace tavnor::layout
