// libFuzzer target: any text as an author sheet, cascaded with the user-agent sheet
// over two pages by Prepared::compute element by element and by the Cascader, with
// and without reuse. The styles, errors and matching steps must agree, and the rule
// index's matches those of a walk over every rule; any difference aborts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "css/sheets/user_agent_sheet.h"
#include "css/walk/cascader.h"
#include "fuzz_document.h"
#include "html/parser.h"

namespace {

using namespace tavnor;

// Nothing hovered or focused. The Cascader keeps a reference to it.
const css::Interaction no_interaction{};

// Runs of identical siblings (sharing), repeated shapes under different ancestors
// (the memos), a deep chain (long ancestor searches), and style attributes, the
// same texts under different rules and parents (their winners join the sheets').
dom::Document sibling_page() {
    std::string markup =
        "<!doctype html><body class=page><main id=m><section class='c d'>"
        "<p>a</p><p>b</p><p class=c>c</p><p>d</p><a href=x>e</a><a href=x>f</a></section>"
        "<ul><li>1<li class=c>2<li>3<li>4</ul><article><div><div><div><div><div><div>"
        "<p class=c>deep<span id=s>x</span></p></div></div></div></div></div></div></article>"
        "<section><p>a</p><p>b</p><p class=c>c</p></section>"
        "<section class=c><p style='color: red'>s</p><p style='color: red'>t</p>"
        "<p class=c style='margin: 1px !important; color: blue; color: green !important'>u</p>"
        "<div style='display: inline; --v: 2px; width: var(--v)'><p style='color: inherit'>v"
        "</p><p class=c style='color: red'>w</p></div></section></main>";
    return std::move(*html::parse(markup, html::page_options)).document;
}

struct Walk {
    std::vector<std::expected<css::ComputedStyle, css::Error>> results;
    std::uint64_t steps = 0;
};

template <class Compute>
Walk walk(const dom::Document& document, Compute&& compute) {
    Walk out;
    std::unordered_map<dom::NodeId, css::ComputedStyle> styles;
    const auto order = document.preorder(document.root());
    for (dom::NodeId id : *order) {
        const dom::Node* node = document.find(id);
        if (node->kind.element() == nullptr) continue;
        auto up = styles.find(*node->parent);
        out.results.push_back(compute(id, up == styles.end() ? nullptr : &up->second));
        styles.emplace(id, out.results.back() ? *out.results.back() : css::ComputedStyle{});
    }
    return out;
}

Walk cascader_walk(const css::Prepared& prepared, const dom::Document& document,
                   css::StyleReuse reuse) {
    css::Cascader cascader(prepared, document, no_interaction, reuse);
    Walk out = walk(document, [&](dom::NodeId id, const css::ComputedStyle* parent) {
        return cascader.compute(id, parent);
    });
    out.steps = cascader.counts().match_steps;
    return out;
}

void check(const css::Prepared& prepared, const dom::Document& document) {
    const Walk plain = walk(document, [&](dom::NodeId id, const css::ComputedStyle* parent) {
        return prepared.compute(document, id, parent, no_interaction);
    });
    const Walk unshared = cascader_walk(prepared, document, css::StyleReuse::None);
    const Walk reused = cascader_walk(prepared, document, css::StyleReuse::SiblingsAndMemo);
    if (unshared.results != plain.results || reused.results != plain.results) std::abort();
    if (reused.steps != unshared.steps) std::abort();
    // The rule index finds what a walk over every rule finds, where no rule ran out.
    const auto order = document.preorder(document.root());
    for (dom::NodeId id : *order) {
        const dom::Node* node = document.find(id);
        if (node->kind.element() == nullptr) continue;
        bool within_budget = false;
        const auto walked = prepared.walked_matches(document, id, no_interaction, &within_budget);
        if (within_budget && prepared.indexed_matches(document, id, no_interaction) != walked) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    static const dom::Document small = css::fuzzing::fuzz_document();
    static const dom::Document siblings = sibling_page();
    static const css::Stylesheet user_agent =
        *css::parse(css::user_agent_sheet(), css::sheet_limits);

    auto sheet = css::parse(text, css::sheet_limits);
    if (!sheet) return 0;
    const css::CascadeSheet sheets[] = {{&user_agent, css::Origin::UserAgent},
                                        {&*sheet, css::Origin::Author}};
    const css::Prepared prepared(sheets, {.width = 800, .height = 600, .dark = true});
    check(prepared, small);
    check(prepared, siblings);
    return 0;
}
