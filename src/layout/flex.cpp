// Flex rows, after the flex layout algorithm of CSS Flexible Box Layout §9 reduced to
// row containers: the flow children of a flex container collected into lines of the
// content width (§9.3), grown into the free space by their grow factors or shrunk in
// proportion to their bases when the line is too short (a reduced §9.7, resolving
// flexible lengths), spaced by justify-content (§8.2) and moved on the cross axis by
// align-items (§8.3).
// FIXME: only these flex properties are read: no shrink factor, no per-item or
// multi-line alignment, no order.
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "base/per_thread.h"
#include "layout/flex_grid.h"
#include "layout/whitespace.h"

namespace tavnor::layout {

namespace {

struct FlexItem {
    dom::NodeId node;
    float basis = 0;    // hypothetical main size, border-box width
    float grow = 0;     // 0 or positive
    float margins = 0;  // margin-left + margin-right
    float extras = 0;   // horizontal padding and borders
    bool border_box = false;
    float min = 0;  // minimum main size, border-box width
    // Whether min is known yet. OPTIMIZATION: without a min-width it is at most the
    // basis, and then it matters only on a line that shrinks its items: it is worked
    // out for those lines alone, when they are placed.
    bool min_known = false;
};

// One line of items: a range of the item list.
struct FlexLine {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// flex-grow as a plain number, else the first number of `flex` ("auto" is 1); 0
// unless finite and positive.
float grow_factor(const FlexGridFacts& flex, const LengthContext& context) {
    std::optional<float> grow = flex.flex_grow.in(
        LengthContext{1, context.em, context.viewport_width, context.viewport_height});
    if (!grow) grow = flex.flex_shorthand_grow;
    return grow && std::isfinite(*grow) && *grow > 0 ? *grow : 0.0f;
}

// The basis length of an item when it has one: flex-basis, the third token of
// `flex`, then width.
std::optional<float> basis_length(const FlexGridFacts& flex, const BoxFacts& box,
                                  const LengthContext& context) {
    if (const std::optional<float> basis = flex.flex_basis.in(context)) return basis;
    if (const std::optional<float> basis = flex.flex_shorthand_basis.in(context)) return basis;
    return box.width.in(context);
}

// A border-box main size from a length of the item's own box-sizing.
float border_box_size(float length, const FlexItem& item) {
    return item.border_box ? std::max(length, item.extras) : item.extras + std::max(length, 0.0f);
}

std::expected<FlexItem, Error> make_item(Engine& engine, const Container& c, dom::NodeId id,
                                         int depth) {
    const float font = clamp_font(engine.resolved_font(id).value_or(c.font));
    const BoxFacts& facts = engine.box_facts(id);
    const FlexGridFacts& flex = engine.flex_grid_facts(id);
    const LengthContext context = engine.context(c.width, font);

    FlexItem item;
    item.node = id;
    item.grow = grow_factor(flex, context);
    const Edges margin = engine.block_edges(facts.margin, context);
    const Edges padding = engine.block_edges(facts.padding, context);
    const float border = std::max(0.0f, facts.border_width.in(context).value_or(0));
    item.margins = margin[Left] + margin[Right];
    item.extras = padding[Left] + padding[Right] + 2 * border;
    item.border_box = facts.box_sizing == BoxSizing::BorderBox;

    if (const std::optional<float> basis = basis_length(flex, facts, context)) {
        item.basis = border_box_size(*basis, item);
    } else {
        const std::expected<float, Error> natural = engine.intrinsic(id, font, depth + 1);
        if (!natural) return std::unexpected(natural.error());
        item.basis = std::max(*natural, item.extras);
    }
    if (const std::optional<float> min_width = facts.min_width.in(context)) {
        item.min = border_box_size(*min_width, item);
        item.min_known = true;
    }
    return item;
}

// The minimum of an item without a min-width: its narrowest width without
// overflowing words, never above its basis.
std::expected<void, Error> find_minimum(Engine& engine, const Container& c, FlexItem& item,
                                        int depth) {
    const std::expected<float, Error> narrowest = engine.min_inline(item.node, c.width, depth + 1);
    if (!narrowest) return std::unexpected(narrowest.error());
    item.min = std::min(item.basis, std::max(*narrowest, item.extras));
    item.min_known = true;
    return {};
}

// Where the first item of a line starts and what lies between items, from the space
// left to distribute.
struct Spacing {
    float start = 0;
    float between = 0;
};

Spacing justify(Justify justify_content, float d, float gap, std::size_t count) {
    const float n = static_cast<float>(count);  // a placed line has at least one item
    switch (justify_content) {
        case Justify::Start:
            return {0, gap};
        case Justify::End:
            return {d, gap};
        case Justify::Center:
            return {d * 0.5f, gap};
        case Justify::SpaceBetween:
            return {0, gap + (count >= 2 ? d / (n - 1) : 0)};
        case Justify::SpaceAround:
            return {d / n * 0.5f, gap + d / n};
        case Justify::SpaceEvenly:
            return {d / (n + 1), gap + d / (n + 1)};
    }
    return {0, gap};
}

// The shift of a child of the given height inside a line of the given cross size.
float cross_shift(CrossAlign align, float cross, float height) {
    switch (align) {
        case CrossAlign::Start:
            return 0;
        case CrossAlign::End:
            return cross - height;
        case CrossAlign::Center:
            return (cross - height) * 0.5f;
    }
    return 0;
}

// The working lists of the flex rows of one thread, used as stacks: a row appends
// its entries after those of the rows it sits in and takes them off when it is
// done. OPTIMIZATION: nested rows share the lists' capacity and a page's thousands of
// rows allocate nothing. Entries are reached by index, as a nested row may move
// the lists while it grows them.
struct FlexScratch {
    std::vector<FlexItem> items;
    std::vector<FlexLine> lines;
    std::vector<PlacedChild> placed;
};

// Takes the entries a row added off the lists again, however the row ends.
class ScratchFrame {
  public:
    explicit ScratchFrame(FlexScratch& scratch)
        : scratch_(scratch),
          items_(scratch.items.size()),
          lines_(scratch.lines.size()),
          placed_(scratch.placed.size()) {}
    ~ScratchFrame() {
        scratch_.items.resize(items_);
        scratch_.lines.resize(lines_);
        scratch_.placed.resize(placed_);
    }
    ScratchFrame(const ScratchFrame&) = delete;
    ScratchFrame& operator=(const ScratchFrame&) = delete;

    std::size_t first_line() const { return lines_; }
    std::size_t first_placed() const { return placed_; }

  private:
    FlexScratch& scratch_;
    std::size_t items_, lines_, placed_;
};

// The thread's lists, or `spare` while the thread exits and they are gone.
FlexScratch& flex_scratch(FlexScratch& spare) {
    FlexScratch* shared = base::PerThread<FlexScratch>::get();
    return shared ? *shared : spare;
}

}  // namespace

std::expected<float, Error> flex_row(Engine& engine, const Container& c,
                                     std::span<const dom::NodeId> flow, int depth) {
    // No items, no lines to place: the per-line arithmetic below needs one item at
    // least (it divides by the count and subtracts one gap less than items).
    if (flow.empty()) return 0.0f;

    const FlexGridFacts& facts = engine.flex_grid_facts(c.id);
    const float W = c.width;
    const float gap = c.gap;
    FlexScratch spare;
    FlexScratch& scratch = flex_scratch(spare);
    const ScratchFrame frame(scratch);
    std::vector<FlexItem>& items = scratch.items;
    std::vector<FlexLine>& lines = scratch.lines;

    lines.push_back({items.size(), items.size()});
    float sum = 0;  // outer sizes and gaps of the last line so far
    for (const dom::NodeId id : flow) {
        std::expected<FlexItem, Error> item = make_item(engine, c, id, depth);
        if (!item) return std::unexpected(item.error());
        // An unknown minimum is at most the basis and does not change this.
        const float outer = std::max(0.0f, item->margins + std::max(item->basis, item->min));
        const bool line_empty = lines.back().end == lines.back().begin;
        if (!line_empty) sum += gap;
        if (facts.wrap != FlexWrap::NoWrap && !line_empty && sum + outer > W) {
            lines.push_back({items.size(), items.size()});
            sum = 0;
        }
        items.push_back(*item);
        lines.back().end = items.size();
        sum += outer;
    }
    const std::size_t first_line = frame.first_line();
    const std::size_t line_count = lines.size() - first_line;
    if (facts.wrap == FlexWrap::WrapReverse) std::reverse(lines.begin() + first_line, lines.end());

    const float row_gap = std::max(0.0f, facts.row_gap.in(engine.context(W, c.font)).value_or(gap));
    // Only end and centre alignment move children: the others leave them at the top.
    const bool aligns = facts.align != CrossAlign::Start;
    // A definite height is the cross size of a single line.
    const std::optional<float> definite_height =
        line_count == 1 ? engine.block_vertical(c.id, engine.box_facts(c.id).height, c.font)
                        : std::nullopt;

    float line_offset = 0;
    for (std::size_t l = first_line; l < first_line + line_count; ++l) {
        if (l > first_line) line_offset += row_gap;
        const FlexLine line = lines[l];
        const std::size_t n = line.end - line.begin;
        float margins = 0, bases = 0, grows = 0;
        for (std::size_t i = line.begin; i < line.end; ++i) {
            margins += items[i].margins;
            bases += items[i].basis;
            grows += items[i].grow;
        }
        const float avail = std::max(0.0f, W - gap * static_cast<float>(n - 1) - margins);
        const float free = std::max(0.0f, avail - bases);
        const Spacing spacing = justify(facts.justify, grows > 0 ? 0 : free, gap, n);
        const float ratio = bases > 0 ? avail / bases : 1;
        const float scale = ratio < 1 ? ratio : 1;
        // Only items scaled below their basis can fall below their minimum: an
        // unknown one is at most the basis, which every other item gets at least,
        // and neither the outer sizes of line breaking nor anything else reads it.
        if (scale < 1) {
            for (std::size_t i = line.begin; i < line.end; ++i) {
                if (items[i].min_known) continue;
                std::expected<void, Error> found = find_minimum(engine, c, items[i], depth);
                if (!found) return std::unexpected(found.error());
            }
        }

        float cursor = c.x + spacing.start;
        float line_height = 0;
        for (std::size_t i = line.begin; i < line.end; ++i) {
            // A copy: placing the item may move the list.
            const FlexItem item = items[i];
            float size = (grows > 0 ? item.grow / grows * free : 0) + scale * item.basis;
            size = std::max(size, item.min);
            const float forced = item.border_box ? size : size - item.extras;
            PlacedChild child{engine.commands.size(), engine.boxes.size(), 0, 0, 0};
            const std::expected<float, Error> height =
                engine.node(item.node, cursor, c.y + line_offset, W, forced, depth + 1);
            if (!height) return std::unexpected(height.error());
            const bool has_box = engine.boxes.size() > child.first_box &&
                                 engine.boxes[child.first_box].node == item.node;
            const float actual = has_box ? engine.boxes[child.first_box].rect.width : size;
            line_height = std::max(line_height, *height);
            cursor += actual + item.margins + spacing.between;
            if (aligns) {
                child.end_command = engine.commands.size();
                child.end_box = engine.boxes.size();
                child.height = *height;
                scratch.placed.push_back(child);
            }
        }
        if (aligns) {
            const float cross = definite_height.value_or(line_height);
            for (std::size_t p = frame.first_placed(); p < scratch.placed.size(); ++p) {
                const PlacedChild& child = scratch.placed[p];
                move_down(engine, child, cross_shift(facts.align, cross, child.height));
            }
            scratch.placed.resize(frame.first_placed());
        }
        line_offset += line_height;
    }
    return line_offset;
}

}  // namespace tavnor::layout
