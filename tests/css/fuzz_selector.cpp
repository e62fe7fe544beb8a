// libFuzzer target: any text as a selector list, matched against every element of
// a small document.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "css/selectors/matching.h"
#include "fuzz_document.h"

// Parses the input both as a single selector and as a list, then runs each selector of a valid
// list against every node of one fixed document. Match results are discarded, so only a crash, a
// hang or a sanitizer report counts as a finding.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavnor;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    static const dom::Document document = css::fuzzing::fuzz_document();
    static const auto elements = *document.preorder(document.root());

    (void)css::parse_selector_depth(text, 0);
    auto selectors = css::parse_selector_list(text);
    if (!selectors) return 0;
    for (const css::Selector& selector : *selectors) {
        (void)selector.anchor();
        for (dom::NodeId element : elements) {
            // match_at spends the budget it is given, so each pair of selector and node starts
            // with a full one.
            std::uint64_t budget = css::match_budget;
            (void)css::match_at(selector, selector.compounds.size() - 1, document, element, {},
                                budget);
        }
    }
    return 0;
}
