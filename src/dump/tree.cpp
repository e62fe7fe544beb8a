// tavnor-dump tree FILE: parse the file as the page loader does and print the
// document tree, the parse errors and the quirks flag.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "dump/commands.h"
#include "html/parser.h"
#include "html/tree_dump.h"

namespace tavnor::dump {

int tree(std::span<const std::string_view> args) {
    if (args.size() != 1) {
        std::fputs("usage: tavnor-dump tree FILE\n", stderr);
        return 2;
    }
    std::ifstream file{std::string(args[0]), std::ios::binary};
    if (!file) {
        std::fprintf(stderr, "tavnor-dump tree: cannot read %.*s\n",
                     static_cast<int>(args[0].size()), args[0].data());
        return 1;
    }
    // Read one byte past the input limit, so that an oversized file fails the way
    // the page loader's parse would, without reading all of it.
    const std::size_t cap = html::page_options.max_input_bytes + 1;
    std::string text(cap, '\0');
    file.read(text.data(), static_cast<std::streamsize>(cap));
    text.resize(static_cast<std::size_t>(file.gcount()));

    auto result = html::parse(text, html::page_options);
    if (!result) {
        std::cout << "#failed " << html::to_string(result.error()) << "\n";
        return 1;
    }
    std::cout << html::dump_result(*result);
    return 0;
}

}  // namespace tavnor::dump
