// Entry point of tavnor-dump: picks the subcommand and hands it the rest of the line.
#include <cstdio>
#include <string_view>
#include <vector>

#include "dump/commands.h"
#include "dump/loaded.h"

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    if (!args.empty()) {
        std::span<const std::string_view> rest(args.begin() + 1, args.end());
        // --loaded FILE: the page after the whole pipeline (scripts included) ran.
        if (!rest.empty() && rest[0] == "--loaded") {
            if (args[0] == "tree") return tavnor::dump::loaded_tree(rest.subspan(1));
            if (args[0] == "style") return tavnor::dump::loaded_style(rest.subspan(1));
            if (args[0] == "layout") return tavnor::dump::loaded_layout(rest.subspan(1));
        }
        if (args[0] == "tree") return tavnor::dump::tree(rest);
        if (args[0] == "style") return tavnor::dump::style(rest);
        if (args[0] == "layout") return tavnor::dump::layout(rest);
        if (args[0] == "script") return tavnor::dump::script(rest);
        if (args[0] == "module") return tavnor::dump::module(rest);
    }
    std::fputs(
        "usage: tavnor-dump tree [--loaded] FILE | style [--loaded] FILE [WIDTH HEIGHT] | "
        "layout [--loaded] FILE [WIDTH HEIGHT] | script FILE | module FILE\n",
        stderr);
    return 2;
}
