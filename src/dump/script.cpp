// tavnor-dump script FILE and tavnor-dump module FILE: parse the file as a classic script
// or as a module and print the syntax tree, or "#failed MESSAGE" with exit status 1.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "dump/commands.h"
#include "js/module_syntax.h"
#include "js/parser.h"
#include "js/syntax_dump.h"

namespace tavnor::dump {
namespace {

// Far above any script the page loader accepts, so that the parser's own limits decide.
constexpr std::size_t script_file_cap = 16 * 1024 * 1024;

std::optional<std::string> read_script(std::string_view command,
                                       std::span<const std::string_view> args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: tavnor-dump %.*s FILE\n", static_cast<int>(command.size()),
                     command.data());
        return std::nullopt;
    }
    std::ifstream file{std::string(args[0]), std::ios::binary};
    std::string text(script_file_cap + 1, '\0');
    if (file) {
        file.read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<std::size_t>(file.gcount()));
    }
    if (!file && !file.eof()) {
        std::fprintf(stderr, "tavnor-dump %.*s: cannot read %.*s\n",
                     static_cast<int>(command.size()), command.data(),
                     static_cast<int>(args[0].size()), args[0].data());
        return std::nullopt;
    }
    if (text.size() > script_file_cap) {
        std::fprintf(stderr, "tavnor-dump %.*s: %.*s is too large\n",
                     static_cast<int>(command.size()), command.data(),
                     static_cast<int>(args[0].size()), args[0].data());
        return std::nullopt;
    }
    return text;
}

}  // namespace

int script(std::span<const std::string_view> args) {
    auto text = read_script("script", args);
    if (!text) return 2;
    auto program = js::parse(*text);
    if (!program) {
        std::cout << "#failed " << program.error() << "\n";
        return 1;
    }
    std::cout << js::dump(**program);
    return 0;
}

int module(std::span<const std::string_view> args) {
    auto text = read_script("module", args);
    if (!text) return 2;
    auto parsed = js::Module::parse(*text);
    if (!parsed) {
        std::cout << "#failed " << parsed.error() << "\n";
        return 1;
    }
    std::cout << js::dump(*parsed);
    return 0;
}

}  // namespace tavnor::dump
