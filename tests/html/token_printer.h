// Compact text forms of tokens and parse errors, so that tokenizer tests read as
// tables: <div class="x"> </p> "text" <!--data--> <!DOCTYPE name>.
#pragma once

#include <string>
#include <vector>

#include "html/diagnostics.h"
#include "html/token.h"

namespace tavnor::html::testing {

// The visitor has one overload for each kind of token, and std::visit does not compile if a kind
// is left without one.
inline std::string print(const Token& token) {
    struct Print {
        std::string operator()(const StartTag& t) const {
            std::string out = "<" + t.name;
            // Attributes appear in the order the token stores them, and values are not escaped, so
            // expected strings must follow both.
            for (const dom::Attribute& a : t.attributes)
                out += " " + a.name + "=\"" + a.value + "\"";
            return out + (t.self_closing ? "/>" : ">");
        }
        std::string operator()(const EndTag& t) const { return "</" + t.name + ">"; }
        std::string operator()(const Text& t) const { return "\"" + t.data + "\""; }
        std::string operator()(const Comment& t) const { return "<!--" + t.data + "-->"; }
        std::string operator()(const Doctype& d) const {
            // An empty name leaves its space behind, so a nameless doctype with quirks prints as
            // "<!DOCTYPE  quirks>" with two spaces.
            std::string out = "<!DOCTYPE " + d.name;
            // An identifier that is present but empty still prints as public="", which keeps it
            // apart from a missing one.
            if (d.public_id) out += " public=\"" + *d.public_id + "\"";
            if (d.system_id) out += " system=\"" + *d.system_id + "\"";
            return out + (d.force_quirks ? " quirks>" : ">");
        }
    };
    return std::visit(Print{}, token);
}

// "offset:code offset:code"
inline std::string print(const std::vector<ParseError>& errors) {
    std::string out;
    for (const ParseError& e : errors) {
        // The space goes before every entry but the first, so no errors print as an empty string.
        if (!out.empty()) out += " ";
        out += std::to_string(e.offset) + ":" + std::string(e.code);
    }
    return out;
}

}  // namespace tavnor::html::testing
