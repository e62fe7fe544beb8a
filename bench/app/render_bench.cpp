// Times the whole `tavnor --render out.png` process on the start page (median of N
// runs) and the share of each start-up step, measured by tavnor_startup_steps in fresh
// processes: the steps one after the other (what each costs) and the browser's
// start-up as the program runs it (artwork decoded beside the fonts). The three kinds
// of run take turns, so that a change in the machine's load touches all of them alike.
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

// Runs the program to its end; its standard output goes to `capture` when given.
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
        for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;) {
            capture->append(buffer, static_cast<std::size_t>(n));
        }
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

// Wall times of one kind of run, and the steps it printed.
struct Series {
    std::vector<double> wall;
    std::vector<std::string> order;
    std::map<std::string, std::vector<double>> steps;

    bool measure(const std::vector<std::string>& args, bool steps_printed) {
        std::string printed;
        const auto start = Clock::now();
        if (!run(args, steps_printed ? &printed : nullptr)) return false;
        wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        std::istringstream lines(printed);
        std::string name;
        double ms;
        while (lines >> name >> ms) {
            if (!steps.contains(name)) order.push_back(name);
            steps[name].push_back(ms);
        }
        return true;
    }

    void print_steps(const char* title) const {
        const double total = median(wall);
        std::printf("\n%s (median of the whole process %.1f ms):\n", title, total);
        double inside = 0;
        for (const std::string& name : order) {
            const double ms = median(steps.at(name));
            inside += ms;
            std::printf("  %-14s %6.1f ms  %4.1f %%\n", name.c_str(), ms, 100 * ms / total);
        }
        const double outside = std::max(0.0, total - inside);
        std::printf("  %-14s %6.1f ms  %4.1f %%  (exec, loading libraries, exit)\n", "process",
                    outside, 100 * outside / total);
    }
};

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 31;
    const std::string out = (std::filesystem::temp_directory_path() /
                             ("tavnor-bench-" + std::to_string(getpid()) + ".png"))
                                .string();
    const std::vector<std::string> program = {TAVNOR_EXECUTABLE, "--render", out};
    const std::vector<std::string> serial = {TAVNOR_STARTUP_STEPS, out};
    const std::vector<std::string> whole = {TAVNOR_STARTUP_STEPS, "--whole", out};

    run(program, nullptr);  // bring the files into the page cache once
    Series tavnor, one_by_one, as_run;
    for (int i = 0; i < runs; ++i) {
        if (!tavnor.measure(program, false) || !one_by_one.measure(serial, true) ||
            !as_run.measure(whole, true)) {
            std::fprintf(stderr, "a run failed\n");
            return 1;
        }
    }
    std::printf("tavnor --render (start page), %d runs: median %.1f ms, min %.1f ms, max %.1f ms\n",
                runs, median(tavnor.wall),
                *std::min_element(tavnor.wall.begin(), tavnor.wall.end()),
                *std::max_element(tavnor.wall.begin(), tavnor.wall.end()));
    one_by_one.print_steps("start-up steps one after the other");
    as_run.print_steps("start-up as the program runs it");
    std::filesystem::remove(out);
    return 0;
}
