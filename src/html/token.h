// The tokens the tokenizer hands the tree builder, and the raw-text context the
// builder passes back before each one.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "dom/attributes.h"
#include "html/element_sets.h"

namespace tavnor::html {

struct Doctype {
    std::string name;  // possibly empty
    std::optional<std::string> public_id;
    std::optional<std::string> system_id;
    bool force_quirks = false;
    friend bool operator==(const Doctype&, const Doctype&) = default;
};

// A tag's element id is its name's (element_id), looked up once by the tokenizer
// so that the builder never looks the name up again.
struct StartTag {
    std::string name;  // ASCII lower case
    dom::Attributes attributes;
    bool self_closing = false;
    ElementId element = ElementId::Other;
    friend bool operator==(const StartTag&, const StartTag&) = default;
};
struct EndTag {
    std::string name;
    ElementId element = ElementId::Other;
    friend bool operator==(const EndTag&, const EndTag&) = default;
};
struct Text {
    std::string data;
    friend bool operator==(const Text&, const Text&) = default;
};
struct Comment {
    std::string data;
    friend bool operator==(const Comment&, const Comment&) = default;
};

using Token = std::variant<StartTag, EndTag, Text, Comment, Doctype>;

// The element whose content is being read as raw text, and whether character
// references are decoded in it (title and textarea) or not (script, style, ...).
struct RawContext {
    std::string_view name;
    bool decode_references = false;
};

}  // namespace tavnor::html
