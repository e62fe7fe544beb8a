// Which external resource an element of a page needs, and where it is: the
// classification of elements (resource), the vetting of their addresses (resolve)
// and the text of inline <style> and <script> elements (content).
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "app/resources/kind.h"
#include "dom/document.h"
#include "url/url.h"

namespace tavnor::app::resources {

struct Found {
    Kind kind;
    std::optional<std::string> address;  // the raw attribute; none for inline content
};

// The sub-resource of the node `id`, if it is an element that has one.
std::optional<Found> resource(const dom::Document& document, dom::NodeId id);

// The absolute URL of `address` for a page at `page`, when a page may load it.
std::optional<Resolved> resolve(const url::Url& page, Kind kind, std::string_view address);

inline constexpr std::size_t max_discovered = 64;

// The distinct sub-resources to download: in document order and at most 64, then
// pictures moved after every other kind. Module scripts are loaded later by the module
// loader, and inline content needs no download. A traversal error is returned.
std::expected<std::vector<Resolved>, dom::Error> discover(const dom::Document& document,
                                                          const url::Url& page);

// The text of an inline element: its direct text children, concatenated.
std::string content(const dom::Document& document, dom::NodeId id);

}  // namespace tavnor::app::resources
