/*
 * Reads a local file into memory and hands it to the HTML parser, and turns command-line text into
 * floats. Both functions report failure through their return value, so a subcommand can stop with
 * the right exit status.
 */
#include "dump/input.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "html/parser.h"

namespace tavnor::dump {

std::expected<html::ParseResult, int> parse_file(std::string_view command, std::string_view path) {
    std::ifstream file{std::string(path), std::ios::binary};
    if (!file) {
        std::fprintf(stderr, "tavnor-dump %.*s: cannot read %.*s\n",
                     static_cast<int>(command.size()), command.data(),
                     static_cast<int>(path.size()), path.data());
        return std::unexpected(1);
    }
    // One byte past the input limit, so that an oversized file fails as the page
    // loader's parse would, without reading all of it.
    const std::size_t cap = html::page_options.max_input_bytes + 1;
    std::string text(cap, '\0');
    file.read(text.data(), static_cast<std::streamsize>(cap));
    // A file shorter than the cap ends the read early, which is expected: gcount() gives the bytes
    // that arrived.
    text.resize(static_cast<std::size_t>(file.gcount()));

    auto result = html::parse(text, html::page_options);
    if (!result) {
        std::cout << "#failed " << html::to_string(result.error()) << "\n";
        return std::unexpected(1);
    }
    return std::move(*result);
}

std::optional<float> number_argument(std::string_view text) {
    float value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so "800px" yields 800 with end at 'p'
    // and is refused here.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace tavnor::dump
