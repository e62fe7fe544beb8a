// Helpers of the syntax tests: the dump of a parse in one line, so that tables of cases
// can hold their expected trees. "Block\n  Let x\n    Literal 1\n" becomes
// "Block[Let x[Literal 1]]"; a failure becomes "#failed MESSAGE".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "js/module_syntax.h"
#include "js/parser.h"
#include "js/syntax_dump.h"

namespace tavnor::js::testing {

inline std::string compact(std::string_view dump) {
    struct Line {
        std::size_t depth;
        std::string_view text;
    };
    std::vector<Line> lines;
    while (!dump.empty()) {
        std::size_t end = dump.find('\n');
        std::string_view line = dump.substr(0, end);
        dump.remove_prefix(end == std::string_view::npos ? dump.size() : end + 1);
        std::size_t indent = line.find_first_not_of(' ');
        lines.push_back({indent / 2, line.substr(indent)});
    }
    std::string out;
    std::vector<std::size_t> open;  // depths whose '[' is still open
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            if (lines[i].depth > lines[i - 1].depth) {
                out += '[';
                open.push_back(lines[i - 1].depth);
            } else {
                while (!open.empty() && open.back() >= lines[i].depth) {
                    out += ']';
                    open.pop_back();
                }
                out += ", ";
            }
        }
        out += lines[i].text;
    }
    out.append(open.size(), ']');
    return out;
}

inline std::string parsed(std::string_view source) {
    auto program = parse(source);
    if (!program) return "#failed " + program.error();
    return compact(dump(**program));
}

inline std::string parsed_module(std::string_view source) {
    auto module = Module::parse(source);
    if (!module) return "#failed " + module.error();
    return compact(dump(*module));
}

inline std::string repeat(std::string_view text, std::size_t times) {
    std::string out;
    out.reserve(text.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += text;
    return out;
}

}  // namespace tavnor::js::testing
