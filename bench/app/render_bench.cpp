// Times the whole `tavnor --render out.png` process on the start page (median of N
// runs), then the median of each start-up step measured by tavnor_startup_steps in
// fresh processes, as a share of the whole.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Runs the program to its end; its standard output when `capture` is set.
bool run(const std::vector<std::string>& args, std::string* capture) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int pipe_fds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (capture) {
        if (pipe(pipe_fds) != 0) return false;
        posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    }
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (capture) {
        close(pipe_fds[1]);
        char buffer[4096];
        for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;) capture->append(buffer, static_cast<std::size_t>(n));
        close(pipe_fds[0]);
    }
    if (spawned != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 31;
    const std::string out = (std::filesystem::temp_directory_path() / ("tavnor-bench-" + std::to_string(getpid()) + ".png")).string();

    run({TAVNOR_EXECUTABLE, "--render", out}, nullptr);  // warm the page cache once
    std::vector<double> wall;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        if (!run({TAVNOR_EXECUTABLE, "--render", out}, nullptr)) {
            std::fprintf(stderr, "tavnor --render failed\n");
            return 1;
        }
        wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    const double total = median(wall);
    std::printf("tavnor --render (start page), %d runs: median %.1f ms, min %.1f ms, max %.1f ms\n", runs, total,
                *std::min_element(wall.begin(), wall.end()), *std::max_element(wall.begin(), wall.end()));

    std::vector<std::string> order;
    std::map<std::string, std::vector<double>> steps;
    std::vector<double> step_process;
    for (int i = 0; i < runs; ++i) {
        std::string printed;
        const auto start = Clock::now();
        if (!run({TAVNOR_STARTUP_STEPS, out}, &printed)) {
            std::fprintf(stderr, "tavnor_startup_steps failed\n");
            return 1;
        }
        step_process.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        std::istringstream lines(printed);
        std::string name;
        double ms;
        while (lines >> name >> ms) {
            if (!steps.contains(name)) order.push_back(name);
            steps[name].push_back(ms);
        }
    }
    const double steps_total = median(step_process);
    double inside = 0;
    std::printf("\nstart-up steps, median of %d fresh processes (whole process %.1f ms):\n", runs, steps_total);
    for (const std::string& name : order) {
        const double ms = median(steps[name]);
        inside += ms;
        std::printf("  %-10s %6.1f ms  %4.1f %%\n", name.c_str(), ms, 100 * ms / steps_total);
    }
    const double outside = std::max(0.0, steps_total - inside);
    std::printf("  %-10s %6.1f ms  %4.1f %%  (exec, loading libraries, exit)\n", "process", outside,
                100 * outside / steps_total);
    std::filesystem::remove(out);
    return 0;
}
