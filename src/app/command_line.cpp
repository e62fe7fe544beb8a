// The browser takes at most a page and, in render mode, an output path; nothing else is
// an option, so "-x" is simply a page path.
#include "app/command_line.h"

namespace tavnor::app {

std::expected<CommandLine, std::string> parse_command_line(std::span<const std::string> args) {
    CommandLine line;
    std::size_t next = 0;
    if (!args.empty() && args[0] == "--render") {
        if (args.size() < 2) return std::unexpected(std::string(usage_render));
        line.output = args[1];
        next = 2;
    }
    if (next < args.size()) line.page = args[next++];
    if (next < args.size()) return std::unexpected(std::string(usage_plain));
    return line;
}

}  // namespace tavnor::app
