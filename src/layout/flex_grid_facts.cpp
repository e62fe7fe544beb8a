// The flex and grid facts of one style block, read from its representative style.
#include "layout/flex_grid_facts.h"

#include "layout/engine.h"
#include "layout/whitespace.h"

namespace tavnor::layout {

namespace {

FlexGridFacts work_out_flex_grid_facts(StyleRef style) {
    FlexGridFacts facts;
    facts.flex_grow = BlockLength::of(style.get("flex-grow"));
    if (const std::optional<std::string_view> flex = style.get("flex")) {
        Tokens tokens(*flex);
        const std::optional<std::string_view> first = tokens.next();
        if (*flex == "auto") {
            facts.flex_shorthand_grow = 1.0f;
        } else if (first) {
            facts.flex_shorthand_grow = parse_number(*first);
        }
        // The second token is read past and dropped: "2 1 100px" gives grow 2 and basis 100px.
        // With fewer than three tokens the shorthand basis stays unset.
        tokens.next();
        if (const std::optional<std::string_view> third = tokens.next()) {
            facts.flex_shorthand_basis = BlockLength::of(third);
        }
    }
    facts.flex_basis = BlockLength::of(style.get("flex-basis"));
    facts.justify = justify_keyword(style.get("justify-content"));
    facts.align = cross_align_keyword(style.get("align-items"));
    // Kept as a view, not a copy, so the style's text must outlive these facts.
    facts.grid_template_columns = style.get("grid-template-columns");
    facts.row_gap = BlockLength::of(style.get("row-gap"));
    facts.direction = flex_direction_keyword(style.get("flex-direction"));
    facts.wrap = flex_wrap_keyword(style.get("flex-wrap"));
    return facts;
}

}  // namespace

const FlexGridFacts& Engine::flex_grid_facts(dom::NodeId id) {
    const SlotMemo& memo = buffers_.slots[id.index];
    // A slot's memo counts only for the generation it was written for; another node's block must
    // not be used for this id.
    const std::uint32_t block = memo.generation == id.generation ? memo.block : StyleBlocks::none;
    // Ids without a block share the entry after the last block's, so 5 blocks need 6 entries.
    std::optional<FlexGridFacts>& facts =
        buffers_.flex_grid_facts[block == StyleBlocks::none ? buffers_.blocks.size() : block];
    // The first id to ask fills the entry from its own style, and later ids with that entry reuse
    // it.
    if (!facts) facts = work_out_flex_grid_facts(style(id));
    return *facts;
}

}  // namespace tavnor::layout
