// Renderer::render: validates and paints one command list, in list order.
#include <algorithm>
#include <cmath>
#include <vector>

#include "render/canvas.h"
#include "render/renderer_impl.h"
#include "render/utf8.h"

namespace tavnor::render {

namespace {

// Every coordinate and extent of a drawn or clipping rectangle stays within this.
constexpr float max_coordinate = 1'000'000;

bool within_limit(float v) {
    return std::isfinite(v) && std::fabs(v) <= max_coordinate;
}

bool geometry_ok(const Rect& r) {
    return within_limit(r.x) && within_limit(r.y) && within_limit(r.width) &&
           within_limit(r.height) && r.width >= 0 && r.height >= 0;
}

// rect ∩ clip, with width and height floored at 0.
Rect intersect(const Rect& rect, const Rect& clip) {
    const float left = std::max(rect.x, clip.x);
    const float top = std::max(rect.y, clip.y);
    const float right = std::min(rect.x + rect.width, clip.x + clip.width);
    const float bottom = std::min(rect.y + rect.height, clip.y + clip.height);
    return {left, top, std::max(right - left, 0.0f), std::max(bottom - top, 0.0f)};
}

// Whether rect lies entirely inside clip, so that its visible part is itself.
// Compared by edges: right - left may round differently from the width.
bool contains(const Rect& clip, const Rect& rect) {
    return clip.x <= rect.x && clip.y <= rect.y && rect.x + rect.width <= clip.x + clip.width &&
           rect.y + rect.height <= clip.y + clip.height;
}

bool empty(const Rect& r) {
    return !(r.width > 0) || !(r.height > 0);
}

// One call's painting state: the frame, its clip stack and its text budget.
class Painter {
  public:
    Painter(FontSet& fonts, TextPainter& text, Frame& frame, Canvas& canvas)
        : fonts_(fonts),
          text_(text),
          frame_(frame),
          canvas_(canvas),
          whole_frame_{0, 0, static_cast<float>(frame.width), static_cast<float>(frame.height)} {
        clips_.reserve(max_clip_depth);
        clips_.push_back(whole_frame_);
    }

    std::expected<void, Error> paint(const Command::Rect& c) {
        if (!geometry_ok(c.rect) || !std::isfinite(c.radius) || c.radius < 0) {
            return std::unexpected(ErrorKind::Geometry);
        }
        if (c.color.a == 0) return {};
        const Rect& clip = clips_.back();
        const Rect visible = intersect(c.rect, clip);
        if (empty(visible) || empty(c.rect) || empty(clip)) return {};
        if (clip == whole_frame_ || contains(clip, c.rect)) {
            canvas_.fill_rounded(c.rect, c.radius, c.color);
            return {};
        }
        return canvas_.fill_rounded_clipped(c.rect, c.radius, c.color, clip, visible);
    }

    std::expected<void, Error> paint(const Command::Image& c) {
        if (!geometry_ok(c.rect)) return std::unexpected(ErrorKind::Geometry);
        const Rect visible = intersect(c.rect, clips_.back());
        if (empty(visible) || !c.image) return {};
        canvas_.draw_image(*c.image, c.rect, visible);
        return {};
    }

    std::expected<void, Error> paint(const Command::Text& c) {
        if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.size) ||
            c.size < min_text_size || c.size > max_text_size || c.text.size() > max_text_bytes) {
            return std::unexpected(ErrorKind::TextLimit);
        }
        const Rect& clip = clips_.back();
        // Invisible runs are skipped before they are charged to the budget.
        if (c.color.a == 0 || c.y > clip.y + clip.height || c.y + 2 * c.size < clip.y ||
            c.x > clip.x + clip.width) {
            return {};
        }
        const std::size_t chars = count_chars(c.text);
        if (chars > text_budget_) return std::unexpected(ErrorKind::TextLimit);
        text_budget_ -= chars;
        canvas_.begin_direct_access();
        text_.paint(fonts_, c, clip, frame_.pixels.data(), frame_.width, frame_.height);
        canvas_.end_direct_access();
        return {};
    }

    std::expected<void, Error> paint(const Command::PushClip& c) {
        if (!geometry_ok(c.rect)) return std::unexpected(ErrorKind::Geometry);
        if (clips_.size() >= max_clip_depth) return std::unexpected(ErrorKind::ClipDepth);
        clips_.push_back(intersect(c.rect, clips_.back()));
        return {};
    }

    std::expected<void, Error> paint(const Command::PopClip&) {
        if (clips_.size() <= 1) return std::unexpected(ErrorKind::ClipUnderflow);
        clips_.pop_back();
        return {};
    }

    std::expected<void, Error> finish() const {
        if (clips_.size() > 1) return std::unexpected(ErrorKind::ClipDepth);
        return {};
    }

  private:
    FontSet& fonts_;
    TextPainter& text_;
    Frame& frame_;
    Canvas& canvas_;
    const Rect whole_frame_;
    std::vector<Rect> clips_;
    std::size_t text_budget_ = text_budget_chars;
};

}  // namespace

std::expected<Frame, Error> Renderer::render(std::uint32_t width, std::uint32_t height,
                                             std::span<const Command> commands) const {
    if (!frame_size_allowed(width, height)) return std::unexpected(ErrorKind::Dimensions);
    if (commands.size() > max_commands) return std::unexpected(ErrorKind::CommandLimit);
    auto frame = Frame::create(width, height);
    if (!frame) return std::unexpected(frame.error());
    if (commands.empty()) return frame;

    {
        // The canvas borrows the frame's pixels and must let go before the frame moves.
        auto canvas = Canvas::over(*frame, impl_->shapes);
        if (!canvas) return std::unexpected(canvas.error());
        Painter painter(impl_->fonts, impl_->text, *frame, *canvas);
        for (const Command& command : commands) {
            auto painted = std::visit([&](const auto& c) { return painter.paint(c); }, command.op);
            if (!painted) return std::unexpected(painted.error());
            // cairo only fails by running out of memory, as a mask allocation would.
            if (canvas->failed()) return std::unexpected(ErrorKind::Dimensions);
        }
        if (auto finished = painter.finish(); !finished) return std::unexpected(finished.error());
    }
    return frame;
}

}  // namespace tavnor::render
