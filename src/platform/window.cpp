/*
 * Runs one SDL window: it drains the event queue into input state, shows frames through a software
 * renderer and paces the loop. create() fills a State, process_messages() resets and refills its
 * per-pass fields, and the input queries read what that left, though mouse() and part of ctrl()
 * ask SDL at the time of the call. present() uploads into a texture kept between frames, and
 * wait_frame() sleeps towards a running deadline. SDL is called through the function table that
 * State refers to.
 */
#include "platform/window.h"

#include <chrono>
#include <thread>

#include "platform/sdl_library.h"

namespace tavnor::platform {

namespace {

// Must match the number of Key enumerators, whose values (Escape 0 to Comma 7) index the key
// arrays. A new key needs a larger count here and a case in keycode().
constexpr int key_count = 8;

SDL_Keycode keycode(Key key) {
    switch (key) {
        case Key::Escape:
            return SDLK_ESCAPE;
        case Key::Enter:
            return SDLK_RETURN;
        case Key::Backspace:
            return SDLK_BACKSPACE;
        case Key::F5:
            return SDLK_F5;
        case Key::T:
            return SDLK_t;
        case Key::W:
            return SDLK_w;
        case Key::L:
            return SDLK_l;
        case Key::Comma:
            return SDLK_COMMA;
    }
    return SDLK_UNKNOWN;
}

// Decodes one UTF-8 text event into code points.
template <typename F>
void each_code_point(const char* text, F&& f) {
    // Unsigned, so that bytes from 0x80 up compare and shift as positive values.
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    while (*s) {
        char32_t c = *s;
        // The lead byte tells how many continuation bytes follow, and its marker bits are masked
        // off. For E2 82 AC, extra is 2 and c starts as 2, then becomes 0x82 and finally 0x20AC.
        int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        c = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        ++s;
        // Stops at the first byte that is not a continuation, the terminating zero included, so a
        // sequence cut short does not run past the end of the text.
        for (int i = 0; i < extra && (*s & 0xC0) == 0x80; ++i, ++s) c = (c << 6) | (*s & 0x3F);
        f(c);
    }
}

}  // namespace

// Has no destructor of its own: the SDL objects are released by ~Window, or by hand in create()
// before a Window exists.
struct Window::State {
    explicit State(const SdlFunctions& functions) : sdl(functions) {}
    // Refers to the table sdl_functions() keeps in its static result, so it outlives the window.
    const SdlFunctions& sdl;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int texture_width = 0, texture_height = 0;
    SDL_Cursor* arrow = nullptr;
    SDL_Cursor* text = nullptr;
    // The shape last asked for; it starts as the arrow that create() sets.
    Cursor cursor = Cursor::Arrow;
    bool open = true;
    float wheel = 0;
    bool left_down = false;     // the button as the events left it
    bool left_clicked = false;  // a press arrived during the last message pass
    bool ctrl_pressed = false;  // a key went down with Ctrl held during the last pass
    bool keys_down[key_count] = {};
    bool keys_pressed[key_count] = {};
    bool keys_repeated[key_count] = {};
    std::function<void(char32_t)> receiver;
    // Stays in force when the options ask for zero or fewer frames per second.
    std::chrono::nanoseconds frame_period{16'666'668};
    std::chrono::steady_clock::time_point next_frame = std::chrono::steady_clock::now();
};

Window::Window(std::unique_ptr<State> state) : state_(std::move(state)) {}

std::expected<std::unique_ptr<Window>, std::string> Window::create(const WindowOptions& options) {
    auto functions = sdl_functions();
    if (!functions) return std::unexpected(functions.error());
    const SdlFunctions& sdl = **functions;
    // Keep the framebuffer in software: a recreated X window would lose the cursor.
    sdl.SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Read when the renderer is created, so it has to be set before that.
    sdl.SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    if (sdl.SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return std::unexpected(std::string(sdl.SDL_GetError()));
    auto state = std::make_unique<State>(sdl);
    Uint32 flags = SDL_WINDOW_SHOWN | (options.resizable ? SDL_WINDOW_RESIZABLE : 0);
    state->window =
        sdl.SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             options.width, options.height, flags);
    if (state->window == nullptr) {
        // Copied before the clean-up, because later SDL calls may overwrite the error text.
        std::string message = sdl.SDL_GetError();
        sdl.SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return std::unexpected(message);
    }
    state->renderer = sdl.SDL_CreateRenderer(state->window, -1, SDL_RENDERER_SOFTWARE);
    if (state->renderer == nullptr) {
        std::string message = sdl.SDL_GetError();
        sdl.SDL_DestroyWindow(state->window);
        sdl.SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return std::unexpected(message);
    }
    state->arrow = sdl.SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    state->text = sdl.SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_IBEAM);
    // A cursor that could not be made is not fatal: its pointer stays null and set_cursor() skips
    // it.
    if (state->arrow) sdl.SDL_SetCursor(state->arrow);
    // The division rounds down, so the added nanosecond keeps the rate from exceeding the one
    // asked for: 60 gives 16,666,667 ns.
    if (options.frames_per_second > 0)
        state->frame_period =
            std::chrono::nanoseconds(1'000'000'000LL / options.frames_per_second + 1);
    // SDL sends SDL_TEXTINPUT events only while text input is on.
    sdl.SDL_StartTextInput();
    return std::unique_ptr<Window>(new Window(std::move(state)));
}

// Goes from the inside out: destroying a renderer also frees its textures, so the texture must go
// first, and the window outlasts its renderer. The final quit balances the subsystem start in
// create().
Window::~Window() {
    const SdlFunctions& sdl = state_->sdl;
    if (state_->texture) sdl.SDL_DestroyTexture(state_->texture);
    if (state_->renderer) sdl.SDL_DestroyRenderer(state_->renderer);
    if (state_->window) sdl.SDL_DestroyWindow(state_->window);
    if (state_->arrow) sdl.SDL_FreeCursor(state_->arrow);
    if (state_->text) sdl.SDL_FreeCursor(state_->text);
    sdl.SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool Window::is_open() const {
    return state_->open;
}

std::pair<int, int> Window::size() const {
    const SdlFunctions& sdl = state_->sdl;
    int w = 0, h = 0;
    sdl.SDL_GetWindowSize(state_->window, &w, &h);
    return {w, h};
}

void Window::process_messages() {
    auto& s = *state_;
    const SdlFunctions& sdl = s.sdl;
    // Only the per-pass fields are cleared. left_down carries over, so a button held across passes
    // without new events still reads as down.
    s.wheel = 0;
    s.left_clicked = false;
    s.ctrl_pressed = false;
    for (int i = 0; i < key_count; ++i) s.keys_pressed[i] = s.keys_repeated[i] = false;
    SDL_Event event;
    while (sdl.SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT:
                s.open = false;
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) s.open = false;
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (event.button.button == SDL_BUTTON_LEFT) {
                    s.left_down = event.type == SDL_MOUSEBUTTONDOWN;
                    if (s.left_down) s.left_clicked = true;
                }
                break;
            case SDL_MOUSEWHEEL:
                // Summed, as several wheel events can arrive in one pass.
                s.wheel += event.wheel.preciseY;
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                for (int i = 0; i < key_count; ++i) {
                    if (event.key.keysym.sym != keycode(static_cast<Key>(i))) continue;
                    bool down = event.type == SDL_KEYDOWN;
                    // Reached only for keys listed in Key, since others were skipped above. The
                    // modifiers come from the event itself, so they are those of the moment of the
                    // press.
                    if (down && (event.key.keysym.mod & KMOD_CTRL)) s.ctrl_pressed = true;
                    // A first press sets both flags; an auto-repeat sets only keys_repeated.
                    if (down && !event.key.repeat) s.keys_pressed[i] = true;
                    if (down) s.keys_repeated[i] = true;
                    s.keys_down[i] = down;
                }
                break;
            case SDL_TEXTINPUT:
                // The receiver is passed by reference and runs inside this loop, so it must not
                // replace itself through set_char_receiver() while running.
                if (s.receiver) each_code_point(event.text.text, s.receiver);
                break;
            default:
                break;
        }
    }
}

float Window::wheel() const {
    return state_->wheel;
}

std::optional<std::pair<float, float>> Window::mouse() const {
    const SdlFunctions& sdl = state_->sdl;
    // SDL reports the position relative to the window with mouse focus, so without focus the
    // numbers would not be ours.
    if (sdl.SDL_GetMouseFocus() != state_->window) return std::nullopt;
    int x = 0, y = 0;
    sdl.SDL_GetMouseState(&x, &y);
    auto [w, h] = size();
    if (x < 0 || y < 0 || x >= w || y >= h) return std::nullopt;
    return std::pair<float, float>(static_cast<float>(x), static_cast<float>(y));
}

// A press and release within one frame still counts as pressed for that pass, so that
// quick clicks are not lost between two polls.
bool Window::left_button() const {
    return state_->left_down || state_->left_clicked;
}

bool Window::just_pressed(Key key) const {
    return state_->keys_pressed[static_cast<int>(key)];
}

bool Window::pressed_with_repeat(Key key) const {
    return state_->keys_repeated[static_cast<int>(key)];
}

// Ctrl as it was when this pass's keys went down: a quick chord may be released before
// the pass looks at it.
bool Window::ctrl() const {
    return state_->ctrl_pressed || (state_->sdl.SDL_GetModState() & KMOD_CTRL) != 0;
}

void Window::set_cursor(Cursor cursor) {
    if (cursor == state_->cursor) return;
    state_->cursor = cursor;
    SDL_Cursor* shape = cursor == Cursor::Text ? state_->text : state_->arrow;
    // The request is recorded above even when the shape is missing, and the old cursor then stays
    // on screen.
    if (shape) state_->sdl.SDL_SetCursor(shape);
}

void Window::set_char_receiver(std::function<void(char32_t)> receiver) {
    state_->receiver = std::move(receiver);
}

std::expected<void, std::string> Window::present(std::span<const std::uint32_t> words, int width,
                                                 int height, int stride) {
    auto& s = *state_;
    const SdlFunctions& sdl = s.sdl;
    // The last row needs only width words, not a full stride: width 4, height 3 and stride 5 need
    // 5 * 2 + 4 = 14 words.
    if (width <= 0 || height <= 0 || stride < width ||
        words.size() <
            static_cast<std::size_t>(stride) * static_cast<std::size_t>(height - 1) + width)
        return std::unexpected(std::string("frame does not match its size"));
    if (s.texture == nullptr || s.texture_width != width || s.texture_height != height) {
        if (s.texture) sdl.SDL_DestroyTexture(s.texture);
        s.texture = sdl.SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_RGB888,
                                          SDL_TEXTUREACCESS_STREAMING, width, height);
        // The stored size is updated only after success. A failure leaves the texture null, so the
        // next call tries again.
        if (s.texture == nullptr) return std::unexpected(std::string(sdl.SDL_GetError()));
        s.texture_width = width;
        s.texture_height = height;
    }
    // SDL wants the row length in bytes, hence four per word. The null rectangles in the copy
    // stretch the whole frame over the whole window.
    if (sdl.SDL_UpdateTexture(s.texture, nullptr, words.data(), stride * 4) != 0 ||
        sdl.SDL_RenderCopy(s.renderer, s.texture, nullptr, nullptr) != 0)
        return std::unexpected(std::string(sdl.SDL_GetError()));
    sdl.SDL_RenderPresent(s.renderer);
    return {};
}

void Window::wait_frame() {
    auto& s = *state_;
    auto now = std::chrono::steady_clock::now();
    // Counted from the previous deadline rather than from now, so that oversleeping does not add
    // up from frame to frame.
    s.next_frame += s.frame_period;
    // With a 20 ms period, a deadline of 100 and the time at 150, 120 has passed: the deadline
    // becomes 150, this call does not sleep, and the next one aims at 170.
    if (s.next_frame < now) s.next_frame = now;  // fell behind: do not try to catch up
    std::this_thread::sleep_until(s.next_frame);
}

}  // namespace tavnor::platform
