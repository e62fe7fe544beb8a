// libFuzzer target over the script syntax: the input is lexed, parsed as a classic script
// and parsed as a module. A parsed script is printed back as source and parsed again; the
// second tree must dump the same as the first (unless the printed form runs into a limit
// that the original, written differently, stayed under), and printing must be stable.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "js/lexer.h"
#include "js/module_syntax.h"
#include "js/parser.h"
#include "js/syntax_dump.h"
#include "js/syntax_print.h"

namespace {

bool is_limit(const std::string& message) {
    return message == "token limit" || message == "nesting limit" ||
           message == "expression limit" || message == "chain limit";
}

[[noreturn]] void fail(const char* what, const std::string& a, const std::string& b) {
    std::fprintf(stderr, "%s\n--- first\n%s\n--- second\n%s\n", what, a.c_str(), b.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view source(reinterpret_cast<const char*>(data), size);
    auto tokens = tavnor::js::lex(source);
    if (tokens && tokens->size() > tavnor::js::token_limit) std::abort();

    auto program = tavnor::js::parse(source);
    if (program && !tokens) std::abort();  // a lex error must fail the parse
    if (program) {
        std::string tree = tavnor::js::dump(**program);
        std::string printed = tavnor::js::print_program(**program);
        auto again = tavnor::js::parse(printed);
        if (!again) {
            if (!is_limit(again.error()))
                fail(("reprint fails: " + again.error()).c_str(), printed, tree);
        } else {
            std::string second = tavnor::js::dump(**again);
            if (second != tree) fail("reprint parses to another tree", tree, second);
            if (tavnor::js::print_program(**again) != printed)
                fail("printing is not stable", printed, "");
        }
    }

    auto module = tavnor::js::Module::parse(source);
    if (module) {
        std::string first = tavnor::js::dump(*module);
        auto twice = tavnor::js::Module::parse(source);
        if (!twice || tavnor::js::dump(*twice) != first) std::abort();
    }
    return 0;
}
