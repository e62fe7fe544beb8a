// The Renderer owns the program's fonts: it measures text for the layout and the
// browser chrome, and rasterises command lists into frames. Owned by the shell's
// browser state and lent to each page's layout; use it from one thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <initializer_list>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "render/command.h"
#include "render/error.h"
#include "render/frame.h"

namespace tavnor::render {

// Limits of one command list and of one frame's text.
inline constexpr std::size_t max_commands = 100'000;
inline constexpr std::size_t max_clip_depth = 64;  // including the whole-frame base clip
inline constexpr std::size_t text_budget_chars = 100'000;
// Limits of one text, for drawing and measuring alike.
inline constexpr float min_text_size = 1;
inline constexpr float max_text_size = 256;
inline constexpr std::size_t max_text_bytes = 1'048'576;

class Renderer {
  public:
    // A renderer whose font list holds just this font (face 0). The bytes must
    // outlive the renderer (program data); Font when they cannot be parsed.
    static std::expected<Renderer, Error> create(std::span<const std::uint8_t> font_data);

    // The standard list: the embedded DejaVu Sans, then the system's fonts for
    // Chinese and for Japanese when they can be read. Only the embedded font can fail.
    static std::expected<Renderer, Error> standard();

    // Appends a fallback font, face face_index of a collection; Font when it cannot
    // be parsed (the list is then unchanged).
    std::expected<void, Error> add_font(std::shared_ptr<const std::vector<std::uint8_t>> data,
                                        unsigned face_index = 0);

    std::size_t font_count() const;

    // The first font in list order whose character map has c; 0 when none has it
    // (the primary font then draws its missing-glyph shape).
    std::size_t font_index(char32_t c) const;

    // Advance width of text at size pixels: the sum of every character's advance,
    // each rounded up to a whole pixel. No kerning; a line feed is a character.
    // TextLimit for a size outside 1..256 (or not finite) or more than 1 MiB of text.
    std::expected<float, Error> measure(std::string_view text, float size) const;

    // Paints commands in order into a new width x height frame.
    std::expected<Frame, Error> render(std::uint32_t width, std::uint32_t height,
                                       std::span<const Command> commands) const;
    std::expected<Frame, Error> render(std::uint32_t width, std::uint32_t height,
                                       std::initializer_list<Command> commands) const {
        return render(width, height, std::span<const Command>(commands.begin(), commands.size()));
    }

    Renderer(Renderer&&) noexcept;
    Renderer& operator=(Renderer&&) noexcept;
    ~Renderer();

  private:
    struct Impl;
    explicit Renderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace tavnor::render
