// The tavnor executable: reads the command line, builds the runtime, enters it on the
// main thread and hands over to the shell. Any failure prints one line and exits 1.
#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/error.h"
#include "app/net/http_driver.h"
#include "app/runtime.h"
#include "app/shell/run.h"

namespace {

std::expected<void, tavnor::app::Error> run(int argc, char** argv) {
    using namespace tavnor::app;
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    auto line = parse_command_line(args);
    if (!line) return std::unexpected(Error::message(line.error()));

    net::http_global_init();  // before any thread starts
    auto runtime = Runtime::create();
    if (!runtime) return std::unexpected(runtime.error());
    Runtime::Enter entered(**runtime);
    return tavnor::shell::run(line->page, line->output);
}

}  // namespace

int main(int argc, char** argv) {
    auto result = run(argc, argv);
    if (result) return 0;
    std::string line = "Error: " + result.error().debug() + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    return 1;
}
