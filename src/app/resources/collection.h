// The collection pass of a page load: one walk over the document in order that turns
// inline and downloaded sheets into parsed style sheets and lists the classic and
// module scripts to run, all within one text budget.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "app/resources/kind.h"
#include "css/syntax/syntax.h"
#include "dom/document.h"
#include "url/url.h"

namespace tavnor::app::resources {

inline constexpr std::size_t max_text_bytes = 4 * 1024 * 1024;  // sheets and scripts together
inline constexpr std::size_t max_sheets = 64;                   // the user-agent sheet included
inline constexpr std::size_t max_scripts = 32;                  // classic and module together
inline constexpr std::size_t max_media_bytes = 256;

struct ClassicScript {
    std::string source;
    std::string referrer;  // the script's address, or the page's for an inline one
};

struct ModuleScript {
    std::optional<url::Url> address;  // an external module
    std::string source;               // an inline module's text
    std::string name;                 // "inline:" and the element's id, for an inline one
    std::string referrer;
};

struct Collected {
    std::vector<ClassicScript> classic;
    std::vector<ModuleScript> modules;
};

// Appends the page's sheets to `styles` (which holds the user-agent sheet) and lists
// its scripts. A traversal error of the document is returned.
std::expected<Collected, dom::Error> collect(const dom::Document& document, const url::Url& page,
                                             const Stored& stored,
                                             std::vector<css::Stylesheet>& styles);

}  // namespace tavnor::app::resources
