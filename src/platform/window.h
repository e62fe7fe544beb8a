// The browser's one window: a 32-bit framebuffer we present 0RGB words to, keyboard
// and mouse state polled once per pass, typed characters handed to a receiver, cursor
// shapes and a frame limiter. Used by the shell loop. SDL2 underneath on every system, loaded with
// the first window.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace tavnor::platform {

enum class Key { Escape, Enter, Backspace, F5, T, W, L, Comma };
enum class Cursor { Arrow, Text };

struct WindowOptions {
    std::string title;
    int width = 0;
    int height = 0;
    bool resizable = true;
    int frames_per_second = 60;
};

class Window {
  public:
    // Fails with the window system's message.
    static std::expected<std::unique_ptr<Window>, std::string> create(const WindowOptions& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    bool is_open() const;
    std::pair<int, int> size() const;

    // Reads the pending messages: input state, resizes, close requests, typed text.
    void process_messages();

    // Input state as of the last process_messages().
    float wheel() const;                                   // vertical amount this pass, + = up
    std::optional<std::pair<float, float>> mouse() const;  // only inside the window
    bool left_button() const;
    bool just_pressed(Key key) const;
    bool pressed_with_repeat(Key key) const;  // pressed now or auto-repeated this pass
    bool ctrl() const;

    void set_cursor(Cursor cursor);
    // Called with each typed character (as UTF-8) during process_messages().
    void set_char_receiver(std::function<void(char32_t)> receiver);

    // Shows `words` (0RGB, `stride` words a row). Fails with the window system's message.
    std::expected<void, std::string> present(std::span<const std::uint32_t> words, int width,
                                             int height, int stride);
    // Sleeps until the next frame is due.
    void wait_frame();

    struct State;

  private:
    explicit Window(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace tavnor::platform
