/*
 * Runs a private Xvfb server and the programs drawn on it as child processes of the test. The
 * constructor learns the display number from a pipe, and later xdotool and import calls reach that
 * display through DISPLAY. Background children share one launch helper and one stop routine, which
 * also reaps them, while short tool runs go through run_process. A pid may be passed to these
 * functions only until its exit status has been collected.
 */
#include "support/x_display.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "support/process.h"

extern char** environ;

namespace tavnor::testing {

namespace {

// An inherited entry is dropped when extra names the same key, so DISPLAY=:5 in extra replaces an
// inherited DISPLAY=:0 instead of leaving two entries.
std::vector<std::string> environment_with(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        std::string key = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const auto& x : extra) replaced = replaced || x.substr(0, x.find('=')) == key;
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

pid_t spawn(const std::string& program, const std::vector<std::string>& args,
            const std::vector<std::string>& env, int displayfd_write = -1) {
    std::vector<std::string> argv_strings{program};
    argv_strings.insert(argv_strings.end(), args.begin(), args.end());
    // These hold pointers into argv_strings and env_strings, so neither may change before
    // posix_spawn returns; both arrays need the closing null.
    std::vector<char*> argv, envp;
    for (auto& s : argv_strings) argv.push_back(s.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_strings = env;
    for (auto& s : env_strings) envp.push_back(s.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (displayfd_write >= 0) posix_spawn_file_actions_adddup2(&actions, displayfd_write, 3);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

}  // namespace

std::uint32_t Screenshot::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    // In an image 100 pixels wide, (2, 1) starts at byte (1 * 100 + 2) * 3 = 306.
    const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
}

XDisplay::XDisplay(int width, int height) {
    int fds[2];
    if (pipe(fds) != 0) return;
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // -displayfd: the server picks a free display and writes its number to fd 3.
    pid_ = spawn("/usr/bin/Xvfb", {"-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp"},
                 environment_with({}), fds[1]);
    // Without this close, the read loop below would never see end of file if Xvfb exited before
    // writing a number.
    close(fds[1]);
    if (pid_ < 0) {
        close(fds[0]);
        return;
    }
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) name_ = ":" + number;
}

XDisplay::~XDisplay() {
    if (pid_ > 0) stop_program(pid_);
}

bool XDisplay::xdotool(const std::vector<std::string>& args) const {
    auto run = run_process("/usr/bin/xdotool", args, {{"DISPLAY", name_}});
    return run.exit_status == 0;
}

std::optional<std::string> XDisplay::wait_for_window(const std::string& title, int seconds) const {
    for (int i = 0; i < seconds * 10; ++i) {
        // The anchors make the pattern cover the whole window name, and the title is read as a
        // regular expression.
        auto run = run_process("/usr/bin/xdotool", {"search", "--name", "^" + title + "$"},
                               {{"DISPLAY", name_}});
        if (run.exit_status == 0 && !run.out.empty()) return run.out.substr(0, run.out.find('\n'));
        usleep(100'000);
    }
    return std::nullopt;
}

std::optional<Screenshot> XDisplay::screenshot() const {
    std::string path = "/tmp/tavnor-shot-" + std::to_string(::getpid()) + ".ppm";
    auto run = run_process("/usr/bin/import", {"-window", "root", "-depth", "8", "ppm:" + path},
                           {{"DISPLAY", name_}});
    if (run.exit_status != 0) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int max = 0;
    Screenshot shot;
    in >> magic >> shot.width >> shot.height >> max;
    // Exactly one whitespace byte separates the header from the pixels; skipping more could eat
    // pixel data that looks like whitespace.
    in.get();
    if (magic != "P6" || max != 255 || shot.width <= 0 || shot.height <= 0) return std::nullopt;
    shot.rgb.resize(static_cast<std::size_t>(shot.width) * shot.height * 3);
    in.read(reinterpret_cast<char*>(shot.rgb.data()),
            static_cast<std::streamsize>(shot.rgb.size()));
    std::remove(path.c_str());
    if (!in) return std::nullopt;
    return shot;
}

pid_t start_program(const std::string& program, const std::vector<std::string>& args,
                    const std::vector<std::string>& env) {
    return spawn(program, args, environment_with(env));
}

// Twenty polls of 50 ms make a second, so 5 seconds gives 100 polls. A child ended by a signal
// yields -1, one still running at the end yields nothing.
std::optional<int> wait_program(pid_t pid, int seconds) {
    for (int i = 0; i < seconds * 20; ++i) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        usleep(50'000);
    }
    return std::nullopt;
}

int stop_program(pid_t pid) {
    kill(pid, SIGTERM);
    if (auto status = wait_program(pid, 5)) return *status;
    kill(pid, SIGKILL);
    int status = 0;
    // This wait can block without a limit because SIGKILL cannot be caught; it reaps the child so
    // no zombie stays behind.
    waitpid(pid, &status, 0);
    return -1;
}

}  // namespace tavnor::testing
