// Text runs: one string of a text node broken into lines at spaces (or kept as
// written when preformatted), one Text command per line and one box for the run.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>

#include "layout/engine.h"
#include "layout/whitespace.h"

namespace tavnor::layout {

namespace {

// Lines are 1.3 em unless line-height says otherwise; a bare number is a factor of
// the font size, any other length is px (so percentages are of the font size).
float line_height_of(const std::optional<std::string_view>& v, const LengthContext& by_font,
                     float font_size) {
    // At size 20 the default is 26 px; it also stands when the value has no readable length, as
    // with normal.
    float line = font_size * 1.3f;
    if (v) {
        if (const std::optional<float> px = length(*v, by_font)) {
            // length() reads a bare 1.5 as 1.5 px, so the text is parsed again to tell the two
            // apart: at size 20 the factor 1.5 gives 30.
            const bool plain_number = parse_number(trim(*v)).has_value();
            line = plain_number ? font_size * *px : *px;
        }
    }
    // At least one px, so a zero or negative line-height still moves the next line down.
    return std::max(line, 1.0f);
}

// Joins the words with single spaces; a string of white space alone comes back empty, and text()
// then adds no box.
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
    // Sized once and written in place: a preformatted text may be a megabyte of tabs.
    const std::size_t tabs = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\t'));
    std::string out(text.size() + 3 * tabs, ' ');
    char* to = out.data();
    for (char c : text) {
        if (c == '\t') {
            to += 4;  // four of the spaces already there
        } else {
            *to++ = c;
        }
    }
    return out;
}

}  // namespace

std::expected<float, Error> Engine::text(dom::NodeId id, std::string_view string, float x, float y,
                                         float max_width, float font_size) {
    if (boxes.size() >= max_boxes) return std::unexpected(ErrorKind::Limit);
    const RunStyle drawn_with = run_style(id, font_size);
    const render::Color colour = drawn_with.colour;
    const float line_height = drawn_with.line_height;
    const WhiteSpace white_space = box_facts(id).white_space;
    const bool pre = preserves_spaces(white_space);
    const bool wraps = wraps_lines(white_space);

    const std::string prepared = pre ? expand_tabs(string) : collapse(string);
    if (prepared.empty()) return 0.0f;

    float line_top = y;
    float widest = 0;
    std::string line;
    float line_width = 0;
    // Widths add up character by character, so a line's width is the sum of its
    // pieces' widths without their line feeds: no line is measured twice.
    float drawn_width = 0;
    const auto finish_line = [&]() -> std::expected<void, Error> {
        if (line.size() > render::max_text_bytes) {
            // Too long to measure or draw: the renderer's own error for it.
            const std::expected<float, Error> refused = measure(line, font_size);
            if (!refused) return std::unexpected(refused.error());
        }
        widest = std::max(widest, drawn_width);
        // OPTIMIZATION: the copy is made only for a list still growing.
        if (emitting()) emit(render::Command::Text{line, x, line_top, font_size, colour});
        line_top += line_height;
        line.clear();
        line_width = 0;
        drawn_width = 0;
        return {};
    };
    // The widths of a space and of a line feed, measured once: a preformatted text
    // may hold millions of them.
    std::optional<float> space;
    std::optional<float> feed;

    const std::string_view all = prepared;
    for (std::size_t start = 0; start < all.size();) {
        if (all[start] == ' ') {
            // A run of spaces is a run of one-space pieces, each placed as any piece
            // is, without measuring it again.
            if (!space) {
                const std::expected<float, Error> measured = measure(" ", font_size);
                if (!measured) return std::unexpected(measured.error());
                space = *measured;
            }
            const float sw = *space;
            std::size_t end = all.find_first_not_of(' ', start);
            if (end == std::string_view::npos) end = all.size();
            for (std::size_t i = start; i < end; ++i) {
                if (!emitting() && wraps && line == " " && line_width == sw && drawn_width == sw &&
                    sw + sw > max_width) {
                    // Every further space ends the line of the one before it, and the
                    // frame can no longer be drawn (see emit): only the widest line
                    // and the height are still needed, and they follow directly.
                    widest = std::max(widest, sw);
                    line_top += static_cast<float>(end - i) * line_height;
                    break;
                }
                if (!line.empty() && line_width + sw > max_width && wraps) {
                    if (std::expected<void, Error> e = finish_line(); !e) {
                        return std::unexpected(e.error());
                    }
                }
                line += ' ';
                line_width += sw;
                drawn_width += sw;
            }
            start = end;
            continue;
        }
        std::size_t end = start;
        while (end < all.size() && all[end] != ' ' && all[end] != '\n') ++end;
        end = end == all.size() ? end : end + 1;
        const std::string_view piece = all.substr(start, end - start);
        start = end;
        const bool ends_line = piece.back() == '\n';
        const std::string_view drawn = ends_line ? piece.substr(0, piece.size() - 1) : piece;
        const std::expected<float, Error> drawn_piece = measure(drawn, font_size);
        if (!drawn_piece) return std::unexpected(drawn_piece.error());
        float piece_width = *drawn_piece;
        if (ends_line) {
            if (!feed) {
                const std::expected<float, Error> measured = measure("\n", font_size);
                if (!measured) return std::unexpected(measured.error());
                feed = *measured;
            }
            piece_width += *feed;
        }
        if (!line.empty() && line_width + piece_width > max_width && wraps) {
            if (std::expected<void, Error> e = finish_line(); !e) return std::unexpected(e.error());
        }
        line += drawn;
        line_width += piece_width;
        drawn_width += *drawn_piece;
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

namespace tavnor::layout {

Engine::RunStyle Engine::run_style(dom::NodeId id, float font_size) const {
    // OPTIMIZATION: the answer depends on the values and the size only: kept per
    // block.
    PassBuffers::BlockRunStyle* by_block = nullptr;
    if (document_.valid(id)) {
        const SlotMemo& memo = buffers_.slots[id.index];
        // An index can be used again by a later node; the generation tells whether this memo was
        // made for the node asked about.
        if (memo.generation == id.generation && memo.block != StyleBlocks::none) {
            by_block = &buffers_.run_styles[memo.block];
            if (by_block->known && std::bit_cast<std::uint32_t>(by_block->font_size) ==
                                       std::bit_cast<std::uint32_t>(font_size)) {
                return {by_block->colour, by_block->line_height};
            }
        }
    }
    const RunStyle found = parse_run_style(id, font_size);
    // A block keeps one size: a call with another size overwrites the entry.
    if (by_block != nullptr) *by_block = {font_size, found.line_height, found.colour, true};
    return found;
}

Engine::RunStyle Engine::parse_run_style(dom::NodeId id, float font_size) const {
    const StyleRef style = this->style(id);
    const std::optional<std::string_view> colour = style.get("color");
    const std::optional<std::string_view> line_height = style.get("line-height");
    // OPTIMIZATION: a page's texts share a few colours and line heights: parsed
    // once per pass.
    if (const RunStyleMemo* known = run_styles_.find([&](const RunStyleMemo& m) {
            return m.font_size == font_size && same_text(m.colour, colour) &&
                   same_text(m.line_height, line_height);
        })) {
        return known->style;
    }
    const RunStyle parsed{color(colour.value_or("")).value_or(render::Color{0, 0, 0, 255}),
                          line_height_of(line_height, context(font_size, font_size), font_size)};
    run_styles_.remember({colour, line_height, font_size, parsed});
    return parsed;
}

std::expected<float, Error> Engine::text_line(dom::NodeId id, std::string run, float x, float y,
                                              float width, float font_size,
                                              const RunStyle& drawn_with) {
    if (boxes.size() >= max_boxes) return std::unexpected(ErrorKind::Limit);
    if (run.empty()) return 0.0f;
    if (run.size() > render::max_text_bytes) {
        const std::expected<float, Error> refused = measure(run, font_size);
        if (!refused) return std::unexpected(refused.error());
    }
    emit(render::Command::Text{std::move(run), x, y, font_size, drawn_with.colour});
    const float h = drawn_with.line_height;
    boxes.push_back(BoxNode{{x, y, width, h}, {x, y, width, h}, id});
    return h;
}

}  // namespace tavnor::layout
