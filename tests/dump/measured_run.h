// Runs a program to its end with its output in files (or discarded) and reports its
// exit status and peak resident memory, for the tests that bound a whole process.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tavnor::testing {

struct MeasuredRun {
    int exit_status = -1;  // -1 when the program did not exit normally
    long peak_kib = 0;     // the process's largest resident set, KiB
    std::string err;       // standard error
};

// Runs `program` with `args`, standard input from /dev/null, standard output into
// `out` (or /dev/null without one) and `env` entries set over this process's.
MeasuredRun run_measured(const std::string& program, const std::vector<std::string>& args,
                         const std::optional<std::filesystem::path>& out,
                         const std::map<std::string, std::string>& env = {});

}  // namespace tavnor::testing
