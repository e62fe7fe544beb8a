/*
 * Decides from the markup which sub-resource an element asks for and whether the page may load it.
 * resource() looks only at names and attributes, resolve() turns the raw address into a vetted
 * absolute URL, and discover() chains the two over the whole tree to build the download list. The
 * collection and image passes call the same pair again to find the stored bytes, so a change to
 * either function must keep the resulting keys equal for those callers too.
 */
#include "app/resources/discovery.h"

#include <algorithm>
#include <set>

#include "app/net/transport.h"
#include "dom/child_text.h"
#include "text/ascii.h"

namespace tavnor::app::resources {

namespace {

bool ascii_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && ascii_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && ascii_space(s.back())) s.remove_suffix(1);
    return s;
}

// Splits on white space and compares whole tokens without regard to ASCII case, so "alternate
// StyleSheet" matches and "stylesheets" does not.
bool has_stylesheet_token(std::string_view rel) {
    while (!rel.empty()) {
        while (!rel.empty() && ascii_space(rel.front())) rel.remove_prefix(1);
        std::size_t end = 0;
        while (end < rel.size() && !ascii_space(rel[end])) ++end;
        if (end > 0 && text::equals_ignoring_ascii_case(rel.substr(0, end), "stylesheet"))
            return true;
        // An end of 0 means only white space was left, and rel is then already empty, so the loop
        // still finishes.
        rel.remove_prefix(end);
    }
    return false;
}

// The first candidate of a srcset: the text up to the first white space after any
// leading white space.
std::optional<std::string> first_candidate(std::string_view srcset) {
    while (!srcset.empty() && ascii_space(srcset.front())) srcset.remove_prefix(1);
    std::size_t end = 0;
    while (end < srcset.size() && !ascii_space(srcset[end])) ++end;
    // Nothing but white space gives no candidate, and the image then has no resource. For "a.png
    // 1x, b.png 2x" the result is "a.png".
    if (end == 0) return std::nullopt;
    return std::string(srcset.substr(0, end));
}

}  // namespace

// Works on the raw attributes only: an address returned here may still be empty or forbidden, and
// callers must pass it through resolve() before using it.
std::optional<Found> resource(const dom::Document& document, dom::NodeId id) {
    const dom::NodeKind* kind = document.kind(id);
    const dom::NodeKind::Element* element = kind ? kind->element() : nullptr;
    if (element == nullptr) return std::nullopt;
    const std::string& name = element->name;
    auto attribute = [&](std::string_view attr) { return document.attribute(id, attr); };

    if (name == "link" || name == "script") {
        // Integrity metadata is never verified, so such resources are never loaded.
        if (const std::string* integrity = attribute("integrity");
            integrity && !trim(*integrity).empty()) {
            return std::nullopt;
        }
    }
    if (name == "img") {
        // Presence decides, not content: an empty src still wins over data-src and srcset, and
        // resolve() then refuses it.
        if (const std::string* src = attribute("src")) return Found{Kind::Picture, *src};
        if (const std::string* data_src = attribute("data-src"))
            return Found{Kind::Picture, *data_src};
        if (const std::string* srcset = attribute("srcset")) {
            if (auto candidate = first_candidate(*srcset))
                return Found{Kind::Picture, std::move(*candidate)};
        }
        return std::nullopt;
    }
    if (name == "link") {
        const std::string* rel = attribute("rel");
        const std::string* href = attribute("href");
        if (rel == nullptr || !has_stylesheet_token(*rel) || attribute("disabled") != nullptr ||
            href == nullptr) {
            return std::nullopt;
        }
        return Found{Kind::StyleSheet, *href};
    }
    if (name == "style") return Found{Kind::StyleSheet, std::nullopt};
    if (name == "script") {
        const std::string* type_attribute = attribute("type");
        std::string_view type = type_attribute ? trim(*type_attribute) : std::string_view();
        Kind script_kind;
        if (type.empty() || type == "text/javascript" || type == "application/javascript") {
            script_kind = Kind::ClassicScript;
        } else if (type == "module") {
            script_kind = Kind::ModuleScript;
        } else {
            return std::nullopt;  // data blocks and unknown types are not scripts
        }
        const std::string* src = attribute("src");
        // A src attribute makes the script external even when it is empty. The address is then
        // present but refused by resolve(), so the inline text is not used in its place.
        return Found{script_kind, src ? std::optional<std::string>(*src) : std::nullopt};
    }
    return std::nullopt;
}

std::optional<Resolved> resolve(const url::Url& page, Kind kind, std::string_view address) {
    std::string_view text = trim(address);
    // An empty reference would otherwise resolve to the address of the page itself.
    if (text.empty()) return std::nullopt;
    auto parsed = url::parse(text, page);
    if (!parsed) return std::nullopt;
    // The fragment is not part of what is downloaded. Without it, "a.png#x" and "a.png#y" give one
    // key and share one download.
    parsed->set_fragment(std::nullopt);
    if (parsed->has_credentials()) return std::nullopt;
    const std::string& scheme = parsed->scheme();
    if (scheme == "https" || scheme == "http") {
        if (!net::can_load(page, *parsed)) return std::nullopt;
    } else if (scheme == "data") {
        const std::string& path = parsed->opaque_path();
        // Data URLs are for pictures alone, and the path must go on after "image/": sheets and
        // scripts given this way are refused.
        if (kind != Kind::Picture || path.size() <= 5 || !path.starts_with("image/"))
            return std::nullopt;
    } else if (scheme == "file") {
        const auto& host = parsed->host_record();
        bool local_path = !host || host->kind == url::HostKind::Empty;
        if (page.scheme() != "file" || !local_path) return std::nullopt;
    } else {
        return std::nullopt;
    }
    return Resolved{kind, std::move(*parsed)};
}

std::expected<std::vector<Resolved>, dom::Error> discover(const dom::Document& document,
                                                          const url::Url& base) {
    auto nodes = document.preorder(document.root());
    if (!nodes) return std::unexpected(nodes.error());
    std::vector<Resolved> list;
    std::set<ResourceKey> seen;
    for (dom::NodeId id : *nodes) {
        auto found = resource(document, id);
        if (!found || found->kind == Kind::ModuleScript || !found->address) continue;
        auto resolved = resolve(base, found->kind, *found->address);
        // The key includes the kind, so one URL used by both an img and a script is listed twice,
        // while a second img with that URL is dropped.
        if (!resolved || !seen.insert(resolved->key()).second) continue;
        list.push_back(std::move(*resolved));
        // The cap is reached in document order, before pictures are moved back, so the reordering
        // below never changes which entries made the list.
        if (list.size() == max_discovered) break;
    }
    // Downloads start in list order with few at a time, so this gives sheets and scripts the first
    // slots. The partition is stable to keep document order within each group.
    std::stable_partition(list.begin(), list.end(),
                          [](const Resolved& r) { return r.kind != Kind::Picture; });
    return list;
}

std::string content(const dom::Document& document, dom::NodeId id) {
    return dom::child_text(document, id);
}

}  // namespace tavnor::app::resources
