// tavnor-dump tree FILE: parse the file as the page loader does and print the
// document tree, the parse errors and the quirks flag.
#include <cstdio>
#include <iostream>

#include "dump/commands.h"
#include "dump/input.h"
#include "html/tree_dump.h"

namespace tavnor::dump {

int tree(std::span<const std::string_view> args) {
    if (args.size() != 1) {
        std::fputs("usage: tavnor-dump tree FILE\n", stderr);
        return 2;
    }
    auto result = parse_file("tree", args[0]);
    if (!result) return result.error();
    html::write_result(std::cout, *result);
    // A dump cut short by a failed write (a full disk) is not a success.
    return std::cout.flush() ? 0 : 1;
}

}  // namespace tavnor::dump
