// Style-sheet syntax: reads sheet text into a flat Stylesheet of rules with their
// declarations and media conditions. Used by the page pipeline, the cascade (for
// style attributes) and selector and media parsing (selector_list).
#pragma once

#include <cstddef>
#include <expected>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "css/error.h"

namespace tavnor::css {

// Parser limits, passed by the caller; the page pipeline uses sheet_limits for the
// built-in sheet and every author sheet.
struct Limits {
    std::size_t max_bytes;    // most input bytes (InputLimit)
    std::size_t max_rules;    // most rules, and most declarations in one block (RuleLimit)
    std::size_t max_nesting;  // most nested @media blocks, and brackets in one piece (NestingLimit)

    friend bool operator==(const Limits&, const Limits&) = default;
};

inline constexpr Limits sheet_limits{
    .max_bytes = 2097152,
    .max_rules = 20000,
    .max_nesting = 32,
};

struct Declaration {
    std::string name;   // ASCII lower case, except custom properties (--name) as written
    std::string value;  // trimmed, as written, without "!important"
    bool important = false;

    friend bool operator==(const Declaration&, const Declaration&) = default;
};

struct Rule {
    std::string selector;  // the trimmed prelude: a selector list, not yet parsed
    std::vector<Declaration> declarations;
    std::vector<std::string> media;  // conditions, outermost first; all must match

    friend bool operator==(const Rule&, const Rule&) = default;
};

struct Stylesheet {
    std::vector<Rule> rules;            // source order, @media contents flattened in place
    std::vector<std::string> at_rules;  // preludes of every other at-rule
    std::map<std::string, std::vector<Rule>> keyframes;  // by name; a later block replaces

    friend bool operator==(const Stylesheet&, const Stylesheet&) = default;
};

// Reads a whole sheet. Any error rejects the sheet.
std::expected<Stylesheet, Error> parse(std::string_view text, const Limits& limits);

// Reads one block's statements into `target`, under the given media conditions, at
// the given @media nesting.
std::expected<void, Error> parse_block(std::string_view text, const Limits& limits,
                                       const std::vector<std::string>& media, std::size_t nesting,
                                       Stylesheet& target);

// Reads the content of a declaration block (also a style attribute's value).
// Unusable declarations are dropped silently.
std::expected<std::vector<Declaration>, Error> declarations(std::string_view text,
                                                            const Limits& limits);

// Splits a comma-separated list (selectors, media queries, selector arguments) at
// top-level commas; each part trimmed. An empty part is Syntax.
std::expected<std::vector<std::string>, Error> selector_list(std::string_view text);

// Attaches a <style> element's media attribute to every rule of its sheet as an
// extra condition, when the attribute is 1 to 256 bytes long.
void attach_media(Stylesheet& sheet, std::string_view media_attribute);

}  // namespace tavnor::css
