// Text runs: one string of a text node broken into lines at spaces (or kept as
// written when preformatted), one Text command per line and one box for the run.
#include <algorithm>
#include <string>

#include "layout/engine.h"
#include "layout/whitespace.h"

namespace tavnor::layout {

namespace {

// Lines are 1.3 em unless line-height says otherwise; a bare number is a factor of
// the font size, any other length is px (so percentages are of the font size).
float line_height_of(StyleRef style, const LengthContext& by_font, float font_size) {
    float line = font_size * 1.3f;
    if (const std::optional<std::string_view> v = style.get("line-height")) {
        if (const std::optional<float> px = length(*v, by_font)) {
            const bool plain_number = parse_number(trim(*v)).has_value();
            line = plain_number ? font_size * *px : *px;
        }
    }
    return std::max(line, 1.0f);
}

std::string collapse(std::string_view text) {
    std::string out;
    Tokens tokens(text);
    while (const std::optional<std::string_view> word = tokens.next()) {
        if (!out.empty()) out += ' ';
        out += *word;
    }
    return out;
}

std::string expand_tabs(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\t') {
            out += "    ";
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::expected<float, Error> Engine::text(dom::NodeId id, std::string_view string, float x,
                                         float y, float max_width, float font_size) {
    if (boxes.size() >= max_boxes) return std::unexpected(ErrorKind::Limit);
    const StyleRef style = this->style(id);
    const render::Color colour =
        color(style.get("color").value_or("")).value_or(render::Color{0, 0, 0, 255});
    const float line_height = line_height_of(style, context(font_size, font_size), font_size);
    const std::optional<std::string_view> white_space = style.get("white-space");
    const bool pre = white_space && (*white_space == "pre" || *white_space == "pre-wrap");
    const bool wraps = !(white_space && (*white_space == "nowrap" || *white_space == "pre"));

    const std::string prepared = pre ? expand_tabs(string) : collapse(string);
    if (prepared.empty()) return 0.0f;

    float line_top = y;
    float widest = 0;
    std::string line;
    float line_width = 0;
    const auto finish_line = [&]() -> std::expected<void, Error> {
        const std::expected<float, Error> w = measure(line, font_size);
        if (!w) return std::unexpected(w.error());
        widest = std::max(widest, *w);
        commands.push_back(render::Command::Text{line, x, line_top, font_size, colour});
        line_top += line_height;
        line.clear();
        line_width = 0;
        return {};
    };

    const std::string_view all = prepared;
    for (std::size_t start = 0; start < all.size();) {
        std::size_t end = all.find_first_of(" \n", start);
        end = end == std::string_view::npos ? all.size() : end + 1;
        const std::string_view piece = all.substr(start, end - start);
        start = end;
        const std::expected<float, Error> piece_width = measure(piece, font_size);
        if (!piece_width) return std::unexpected(piece_width.error());
        if (!line.empty() && line_width + *piece_width > max_width && wraps) {
            if (std::expected<void, Error> e = finish_line(); !e) return std::unexpected(e.error());
        }
        const bool ends_line = piece.back() == '\n';
        line += ends_line ? piece.substr(0, piece.size() - 1) : piece;
        line_width += *piece_width;
        if (pre && ends_line) {
            if (std::expected<void, Error> e = finish_line(); !e) return std::unexpected(e.error());
        }
    }
    if (!line.empty()) {
        if (std::expected<void, Error> e = finish_line(); !e) return std::unexpected(e.error());
    }
    boxes.push_back(BoxNode{{x, y, widest, line_top - y}, {x, y, widest, line_top - y}, id});
    return line_top - y;
}

}  // namespace tavnor::layout
