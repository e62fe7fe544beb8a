/*
 * Spawns a child process with posix_spawn, waits for it with wait4 and reads its standard error
 * back from a temporary file. The environment and arguments are first built as owned strings, then
 * exposed as the null-terminated pointer arrays the call takes.
 */
#include "measured_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>

extern char** environ;

namespace tavnor::testing {

MeasuredRun run_measured(const std::string& program, const std::vector<std::string>& args,
                         const std::optional<std::filesystem::path>& out,
                         const std::map<std::string, std::string>& env) {
    MeasuredRun result;
    std::map<std::string, std::string> merged;
    for (char** e = environ; *e; ++e) {
        const char* eq = std::strchr(*e, '=');
        // Splits at the first '=', so "A=b=c" gives key "A" and value "b=c".
        if (eq) merged[std::string(*e, static_cast<std::size_t>(eq - *e))] = eq + 1;
    }
    for (const auto& [k, v] : env) merged[k] = v;
    std::vector<std::string> env_strings;
    for (const auto& [k, v] : merged) env_strings.push_back(k + "=" + v);
    std::vector<char*> envp;
    // These pointers reach into env_strings, which must not grow or change until the spawn is
    // done.
    for (auto& s : env_strings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> argv_strings{program};
    argv_strings.insert(argv_strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : argv_strings) argv.push_back(s.data());
    argv.push_back(nullptr);

    // The process id keeps test processes running side by side from sharing a file.
    const std::filesystem::path err_file =
        std::filesystem::temp_directory_path() /
        ("tavnor-measured-" + std::to_string(::getpid()) + ".err");
    const std::string out_name = out ? out->string() : std::string("/dev/null");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = 0;
    // Unlike posix_spawnp, this does not search PATH for a bare program name.
    const int spawned =
        posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return result;
    int status = 0;
    rusage usage{};
    // wait4 reports this child's usage alone; RUSAGE_CHILDREN would give the largest of all
    // children waited for so far.
    if (::wait4(pid, &status, 0, &usage) == pid) {
        // A child killed by a signal keeps -1 but still gets its peak.
        if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
        result.peak_kib = usage.ru_maxrss;  // KiB on Linux
    }
    std::ifstream err(err_file, std::ios::binary);
    std::stringstream text;
    text << err.rdbuf();
    result.err = text.str();
    std::error_code ignored;
    std::filesystem::remove(err_file, ignored);
    return result;
}

}  // namespace tavnor::testing
