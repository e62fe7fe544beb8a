// A private X display (Xvfb) for window tests, with the screenshot and xdotool calls
// the tests drive the real window with.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavnor::testing {

struct Screenshot {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;            // 3 bytes a pixel, rows top to bottom
    std::uint32_t pixel(int x, int y) const;  // 0xRRGGBB
};

class XDisplay {
  public:
    // Starts Xvfb on a free display with one screen of width × height.
    XDisplay(int width, int height);
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    bool running() const { return !name_.empty(); }
    const std::string& name() const { return name_; }  // ":N"

    // Runs xdotool with these arguments on this display; true on exit status 0.
    bool xdotool(const std::vector<std::string>& args) const;
    // Waits (bounded) for a window with this title; its id.
    std::optional<std::string> wait_for_window(const std::string& title, int seconds) const;
    // The whole screen.
    std::optional<Screenshot> screenshot() const;
    // Polls screenshots until `ready` holds for one (at most `tries`, 0.1 s apart) and
    // returns the last.
    template <typename Ready>
    std::optional<Screenshot> screenshot_until(Ready ready, int tries = 50) const {
        std::optional<Screenshot> shot;
        for (int i = 0; i < tries; ++i) {
            shot = screenshot();
            if (shot && ready(*shot)) break;
            ::usleep(100'000);
        }
        return shot;
    }

  private:
    pid_t pid_ = -1;
    std::string name_;
};

// Starts a program in the background with extra environment entries; kill_program
// ends it.
pid_t start_program(const std::string& program, const std::vector<std::string>& args,
                    const std::vector<std::string>& env);
// Ends it (SIGTERM, then SIGKILL after a grace period); its exit status, or -1.
int stop_program(pid_t pid);
// Waits up to `seconds` for it to exit by itself; its exit status, or nothing.
std::optional<int> wait_program(pid_t pid, int seconds);

}  // namespace tavnor::testing
