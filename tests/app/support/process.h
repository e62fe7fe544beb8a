// Runs a program to completion for whole-program tests and collects what it printed.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace tavnor::testing {

struct ProcessResult {
    int exit_status = -1;  // -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// Runs `program` with `args`; `env` entries are set (or, with an empty value, removed)
// on top of this process's environment. Standard input is /dev/null.
ProcessResult run_process(const std::string& program, const std::vector<std::string>& args,
                          const std::map<std::string, std::string>& env = {});

}  // namespace tavnor::testing
