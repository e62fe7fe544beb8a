// Normal flow: the children of a container stacked as blocks, or placed side by side
// on lines as words and inline boxes, each finished line shifted by text-align.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "layout/engine.h"
#include "layout/measured_words.h"
#include "layout/whitespace.h"
#include "layout/word_run.h"

namespace tavnor::layout {

namespace {

// How much of a line's free space goes before its content.
float alignment_fraction(TextAlign align) {
    switch (align) {
        case TextAlign::End:
            return 1.0f;
        case TextAlign::Center:
            return 0.5f;
        case TextAlign::Start:
            break;
    }
    return 0;
}

// The text of one run: its words joined by single spaces. While the words sit in the
// source separated by exactly one space, the run is that slice of the source and is
// copied once when drawn; other separators switch it to a joined copy.
class RunText {
  public:
    bool empty() const { return !joined_mode_ && slice_.empty(); }
    // A run still a slice of the source can be extended to a later end in it.
    bool is_slice() const { return !joined_mode_; }
    void extend_slice_to(const char* end) {
        slice_ = std::string_view(slice_.data(), static_cast<std::size_t>(end - slice_.data()));
    }
    void start(std::string_view word) {
        slice_ = word;
        joined_mode_ = false;
        joined_.clear();
    }
    void append(std::string_view word) {
        const char* end = slice_.data() + slice_.size();
        if (!joined_mode_ && word.data() == end + 1 && *end == ' ') {
            slice_ = std::string_view(slice_.data(), slice_.size() + 1 + word.size());
            return;
        }
        if (!joined_mode_) {
            joined_.assign(slice_);
            joined_mode_ = true;
        }
        joined_ += ' ';
        joined_ += word;
    }
    // The run's text; the run is empty afterwards.
    std::string take() {
        std::string out = joined_mode_ ? std::move(joined_) : std::string(slice_);
        start({});
        return out;
    }

  private:
    std::string_view slice_;
    bool joined_mode_ = false;
    std::string joined_;
};

// The running state of one container's lines.
class Flow {
  public:
    Flow(Engine& engine, const Container& c)
        : engine_(engine),
          c_(c),
          cursor_x_(c.x),
          line_y_(c.y),
          line_command_(engine.commands.size()),
          line_box_(engine.boxes.size()),
          align_(alignment_fraction(engine.box_facts(c.id).text_align)),
          column_flex_(c.display == Display::Flex) {}

    std::expected<void, Error> child(dom::NodeId id, int depth);
    float finish() {
        align_line();
        return line_height_ + (line_y_ - c_.y);
    }

  private:
    float right() const { return c_.x + c_.width; }
    bool line_started() const { return cursor_x_ > c_.x; }

    void align_line() {
        const float shift = std::max(0.0f, right() - cursor_x_) * align_;
        if (shift > 0) engine_.translate(line_command_, line_box_, shift, 0);
        mark_line_start();
    }
    void mark_line_start() {
        line_command_ = engine_.commands.size();
        line_box_ = engine_.boxes.size();
    }
    void new_line() {
        align_line();
        cursor_x_ = c_.x;
        line_y_ += line_height_;
        line_height_ = 0;
    }

    void line_break();
    std::expected<void, Error> words(dom::NodeId id, std::string_view text, WhiteSpace white_space);
    std::expected<void, Error> emit_run(dom::NodeId id, std::string run, float run_x,
                                        float run_width, const Engine::RunStyle& style);
    std::expected<void, Error> inline_box(dom::NodeId id, int depth);
    std::expected<void, Error> block(dom::NodeId id, int depth);

    Engine& engine_;
    const Container& c_;
    float cursor_x_;
    float line_y_;
    float line_height_ = 0;
    float pending_space_ = 0;
    std::size_t line_command_;
    std::size_t line_box_;
    float align_;
    bool column_flex_;  // a column flex container stacks every element child as a block
};

std::expected<void, Error> Flow::child(dom::NodeId id, int depth) {
    const dom::Node* node = engine_.document().find(id);
    if (node == nullptr) return std::unexpected(Error::from(dom::Error::InvalidId));
    const dom::NodeKind& kind = node->kind;
    if (kind.is_element("br")) {
        line_break();
        return {};
    }
    if (const dom::NodeKind::Text* text = kind.text()) {
        const WhiteSpace white_space = engine_.box_facts(id).white_space;
        if (!preserves_spaces(white_space)) return words(id, text->data, white_space);
        if (!column_flex_) return inline_box(id, depth);
        return block(id, depth);
    }
    if (!column_flex_) {
        if (is_inline_level(engine_.display_of(id, kind))) {
            return inline_box(id, depth);
        }
    }
    return block(id, depth);
}

void Flow::line_break() {
    align_line();
    line_y_ += std::max(line_height_, c_.font * 1.25f);
    line_height_ = 0;
    pending_space_ = 0;
    cursor_x_ = c_.x;
}

// A run is laid out as text() with a maximum width of the content width + 1, which
// never breaks it again: its words were placed to fit. Its width is known here.
std::expected<void, Error> Flow::emit_run(dom::NodeId id, std::string run, float run_x,
                                          float run_width, const Engine::RunStyle& style) {
    const std::expected<float, Error> h =
        engine_.text_line(id, std::move(run), run_x, line_y_, run_width, c_.font, style);
    if (!h) return std::unexpected(h.error());
    line_height_ = std::max(line_height_, *h);
    return {};
}

std::expected<void, Error> Flow::words(dom::NodeId id, std::string_view text,
                                       WhiteSpace white_space) {
    const std::expected<float, Error> space = engine_.space_width(c_.font);
    if (!space) return std::unexpected(space.error());
    const bool nowrap = white_space == WhiteSpace::NoWrap;
    float leading = starts_with_white_space(text) ? *space : pending_space_;

    MeasuredWords words(text, engine_.text_measure(), c_.font);
    if (const MeasuredWord* word = words.next()) {
        // Every run of this text is drawn alike.
        const Engine::RunStyle drawn_with = engine_.run_style(id, c_.font);
        if (!line_started()) leading = 0;
        if (!nowrap && line_started() && cursor_x_ + leading + word->width > right()) {
            new_line();
            leading = 0;
        }
        // OPTIMIZATION: the loop keeps its state in locals, written back to the members only
        // around the calls that read them (a finished run and a new line): most
        // words only add to the cursor and the run.
        const float space_width = *space;
        const float left = c_.x;
        const float right_edge = right();
        float run_x = cursor_x_ + leading;
        RunText run;
        run.start(word->text);
        float run_width = word->width;  // what measuring the run would give: widths add up
        float cursor = run_x + word->width;
        // Most words follow a run one space after it: extend_run takes those.
        const std::int32_t* const whole = words.whole_advances();
        const float wrap_edge = nowrap ? std::numeric_limits<float>::infinity() : right_edge;
        const auto extend = [&] {
            if (whole == nullptr || !run.is_slice()) return;
            const RunEnd end = extend_run(text, {words.position(), cursor, run_width}, whole,
                                          space_width, left, wrap_edge);
            words.resume_at(end.pos);
            run.extend_slice_to(text.data() + end.pos);
            cursor = end.cursor;
            run_width = end.width;
        };
        extend();
        while ((word = words.next())) {
            const float w = word->width;
            const bool started = cursor > left;
            float gap = started ? space_width : 0;
            if (!nowrap && started && cursor + gap + w > right_edge) {
                cursor_x_ = cursor;
                std::expected<void, Error> e =
                    emit_run(id, run.take(), run_x, run_width, drawn_with);
                if (!e) return e;
                new_line();
                cursor = cursor_x_;
                gap = 0;
                run_x = left;
                run.start(word->text);
                run_width = w;
            } else if (run.empty()) {
                run_x = cursor + gap;
                run.start(word->text);
                run_width = w;
            } else {
                run.append(word->text);
                run_width += space_width + w;
            }
            cursor += gap + w;
            extend();
        }
        cursor_x_ = cursor;
        if (words.error()) return std::unexpected(Error::from(*words.error()));
        std::expected<void, Error> e = emit_run(id, run.take(), run_x, run_width, drawn_with);
        if (!e) return e;
    }
    if (words.error()) return std::unexpected(Error::from(*words.error()));
    pending_space_ = ends_with_white_space(text) ? *space : 0;
    return {};
}

std::expected<void, Error> Flow::inline_box(dom::NodeId id, int depth) {
    float estimate = 0;
    if (const std::optional<ImageSize> image = engine_.image_size(id, c_.width, c_.font)) {
        estimate = image->width;
    } else {
        const std::expected<float, Error> natural = engine_.intrinsic(id, c_.font, depth + 1);
        if (!natural) return std::unexpected(natural.error());
        estimate = std::min(*natural, c_.width);
    }
    if (line_started() && cursor_x_ + pending_space_ + estimate > right()) new_line();
    const float child_x = line_started() ? cursor_x_ + pending_space_ : cursor_x_;
    const std::size_t first_box = engine_.boxes.size();
    const std::expected<float, Error> h =
        engine_.node(id, child_x, line_y_, std::max(0.0f, right() - child_x), estimate, depth + 1);
    if (!h) return std::unexpected(h.error());
    const float actual =
        engine_.boxes.size() > first_box ? engine_.boxes[first_box].rect.width : estimate;
    line_height_ = std::max(line_height_, *h);
    cursor_x_ = child_x + actual;
    pending_space_ = 0;
    return {};
}

std::expected<void, Error> Flow::block(dom::NodeId id, int depth) {
    align_line();
    const bool had_line = line_height_ > 0;
    if (had_line) line_y_ += line_height_;
    const std::expected<float, Error> h =
        engine_.node(id, c_.x, line_y_, c_.width, std::nullopt, depth + 1);
    if (!h) return std::unexpected(h.error());
    line_y_ += *h;
    mark_line_start();
    if (had_line) cursor_x_ = c_.x;
    line_height_ = 0;
    pending_space_ = 0;
    if (column_flex_) line_y_ += c_.gap;
    return {};
}

}  // namespace

std::expected<float, Error> Engine::normal_flow(const Container& container,
                                                std::span<const dom::NodeId> flow, int depth) {
    Flow lines(*this, container);
    for (const dom::NodeId child : flow) {
        if (std::expected<void, Error> placed = lines.child(child, depth); !placed) {
            return std::unexpected(placed.error());
        }
    }
    return lines.finish();
}

}  // namespace tavnor::layout
