// The layout Engine: the state of one layout pass and the operations its files share.
// engine.cpp holds the per-element procedure (box model, backgrounds, clips, heights,
// positioned children), style_access.cpp the style reads, box_facts.cpp and
// flex_grid_facts.cpp what a style block gives (its keywords parsed, keywords.h),
// children.cpp the choice of children, flow.cpp the normal flow, flex.cpp and
// grid.cpp flex rows and grids (flex_grid.h), text.cpp text runs, intrinsic.cpp the
// width estimates, replaced.cpp images and select options. Internal to the layout
// package.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "base/per_thread.h"
#include "dom/document.h"
#include "layout/box_facts.h"
#include "layout/error.h"
#include "layout/flex_grid_facts.h"
#include "layout/layout.h"
#include "layout/recent_answers.h"
#include "layout/scene.h"
#include "layout/style_blocks.h"
#include "layout/style_ref.h"
#include "layout/text_measure.h"
#include "layout/values.h"
#include "render/renderer.h"

namespace tavnor::layout {

// How deep node() may recurse (the document node has depth 0), and how many boxes a
// page may have: together they bound the work and the native stack of one pass.
inline constexpr int max_node_depth = 128;
inline constexpr std::size_t max_boxes = 20'000;
// intrinsic() and min_inline() stop at this depth.
inline constexpr int max_estimate_depth = 129;
// definite_parent_height() gives up after this many ancestors.
inline constexpr int max_parent_height_steps = 127;
// resolved_font() looks at most at this many nodes on the way to the root.
inline constexpr int max_font_walk = 129;
// Font sizes are kept within this range, in px.
inline constexpr float min_font_size = 1.0f;
inline constexpr float max_font_size = 256.0f;
inline constexpr float default_font_size = 16.0f;

float clamp_font(std::optional<float> font);

struct ImageSize {
    float width = 0;
    float height = 0;
};

// The children of one element, split as the content layouts receive them.
struct Children {
    std::vector<dom::NodeId> flow;
    std::vector<dom::NodeId> positioned;
};

// What the content layouts of one element know about it.
struct Container {
    dom::NodeId id;
    Display display = Display::Block;
    float font = default_font_size;  // the element's font size: em of its lengths
    float x = 0, y = 0, width = 0;   // content box origin and width
    float gap = 0;
    float padding_top = 0, padding_bottom = 0;  // a grid centres within its min-height less these
};

// What a pass knows per slot index: the node's style (its block's representative,
// null without a style entry) and block, found for every node when the pass
// starts, and its resolved font size, worked out on first use (a pure function of
// the unchanging tree and styles).
struct SlotMemo {
    const css::ComputedStyle* style = nullptr;
    // The generation of the handle the style entry was made for: the entry is this
    // slot's node's only when it matches the live handle's.
    std::uint64_t generation = 0;
    std::uint32_t block = StyleBlocks::none;
    std::optional<float> font;
    bool font_known = false;
};

// A node's last natural width (intrinsic) in a pass, for the font size it was asked
// with. The width is a pure function of the subtree and that size; `reach` is how
// many levels below the node its estimate went, so that a call from deeper down
// fails at the depth limit exactly as walking the subtree again would. OPTIMIZATION:
// flex rows estimate every item, and items nested in items are estimated once per level.
struct IntrinsicMemo {
    float font_size = 0;
    float width = 0;
    std::int32_t reach = 0;
    bool known = false;
};

// The working buffers of a pass, kept with their capacity for the next pass on the
// same thread. OPTIMIZATION: a page frame lays the page out again and again, and buffers of a few
// hundred KB allocated afresh each time come back from the system as new pages,
// whose faults cost more than the pass's use of them.
struct PassBuffers {
    std::vector<SlotMemo> slots;
    StyleBlocks blocks;
    // Each block's facts, worked out when an element of it is first laid out; the
    // last entry is for nodes without a style.
    std::vector<std::optional<BoxFacts>> facts;
    // The same for the flex and grid properties, worked out when first asked for.
    std::vector<std::optional<FlexGridFacts>> flex_grid_facts;
    // Each block's last run style and the font size it was worked out for: the
    // texts of one block are drawn alike at one size.
    struct BlockRunStyle {
        float font_size = 0;
        float line_height = 0;
        render::Color colour{0, 0, 0, 0};
        bool known = false;
    };
    std::vector<BlockRunStyle> run_styles;
    // The chosen children of the element being laid out at each depth.
    // OPTIMIZATION: node() at one depth only calls itself one level deeper, so each
    // level's lists are
    // reused by its next element instead of being allocated for every element.
    std::vector<Children> children_by_depth;
    // By slot index, emptied when a pass first estimates a width.
    std::vector<IntrinsicMemo> intrinsic_widths;
    bool intrinsic_widths_ready = false;
    // OPTIMIZATION: the previous pass's document and output sizes: the same page
    // laid out again gets lists of the right size up front instead of growing them.
    std::uint64_t last_document = 0;
    std::size_t last_count = 0;
    std::size_t last_boxes = 0;
    std::size_t last_commands = 0;
};

class Engine {
  public:
    Engine(const dom::Document& document, const StyleMap& styles, const render::Renderer& renderer,
           float viewport_width, float viewport_height, const ImageMap& images);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    std::vector<BoxNode> boxes;
    // Filled through emit(): never more than the rasteriser refuses (see emit).
    std::vector<render::Command> commands;
    float height = 0;

    // Appends a command, unless the list already holds more than the rasteriser
    // accepts. A frame past that limit ends with the rasteriser's CommandLimit
    // whatever else is added, so the list stops one command past it: the walk goes
    // on (boxes, widths and any later error are those of the whole page) without
    // the memory of millions of commands that could never be drawn.
    bool emitting() const { return commands.size() <= render::max_commands; }
    template <class Op>
    void emit(Op&& op) {
        if (emitting()) commands.emplace_back(std::forward<Op>(op));
    }

    // Lays out one node with the top-left of its margin box at (x, y) and returns its
    // outer height (0 for skipped nodes).
    std::expected<float, Error> node(dom::NodeId id, float x, float y, float available_width,
                                     std::optional<float> forced_width, int depth);

    // Moves every command and box from the given indexes to the end by (dx, dy).
    void translate(std::size_t first_command, std::size_t first_box, float dx, float dy);

    // Style reads (style_access.cpp).
    // OPTIMIZATION: inlined: asked for some sixty thousand times per pass of a large page.
    StyleRef style(dom::NodeId id) const {
        if (!document_.valid(id)) return StyleRef();
        const SlotMemo& memo = buffers_.slots[id.index];
        return StyleRef(memo.generation == id.generation ? memo.style : nullptr);
    }
    std::optional<std::string_view> value(dom::NodeId id, PropertyName property) const {
        return style(id).get(property);
    }
    std::optional<float> dimension(StyleRef style, PropertyName property, float percent_base,
                                   float em) const;
    std::optional<float> dimension(dom::NodeId id, PropertyName property, float percent_base,
                                   float em) const {
        return dimension(style(id), property, percent_base, em);
    }
    LengthContext context(float percent_base, float em) const {
        return {percent_base, em, viewport_width_, viewport_height_};
    }
    std::optional<float> resolved_font(dom::NodeId id);
    std::optional<float> vertical_size(dom::NodeId id, PropertyName property, float em);
    // vertical_size() of a value already looked up on the node.
    std::optional<float> vertical_length(dom::NodeId id,
                                         const std::optional<std::string_view>& value, float em);
    // length() of a value that may be absent.
    std::optional<float> length_of(const std::optional<std::string_view>& value, float percent_base,
                                   float em) const {
        if (!value) return std::nullopt;
        return length(*value, context(percent_base, em));
    }
    std::optional<float> definite_parent_height(dom::NodeId id, int steps);
    // edges() of a shorthand and its side properties read from one style.
    // OPTIMIZATION: pages repeat a few margins and paddings in the same columns, so the last few
    // answers are kept by the identity of the values (see same_text) and, when
    // a value has a unit that reads it, the context's exact bits.
    Edges box_edges(const std::optional<std::string_view>& shorthand,
                    const std::array<std::optional<std::string_view>, 4>& sides,
                    const LengthContext& context);
    // The background colour of a box: the whole background value, its last
    // comma-separated layer, a colour token of it, then background-color.
    render::Color background(const std::optional<std::string_view>& background,
                             const std::optional<std::string_view>& background_color);
    // The facts of the node's style block (box_facts.cpp); the node must be valid.
    const BoxFacts& box_facts(dom::NodeId id) {
        const SlotMemo& memo = buffers_.slots[id.index];
        const std::uint32_t block =
            memo.generation == id.generation ? memo.block : StyleBlocks::none;
        std::optional<BoxFacts>& facts =
            buffers_.facts[block == StyleBlocks::none ? buffers_.blocks.size() : block];
        if (!facts) facts = work_out_facts(style(id));
        return *facts;
    }
    // The flex and grid facts of the node's style block (flex_grid_facts.cpp); the
    // node must be valid.
    const FlexGridFacts& flex_grid_facts(dom::NodeId id);
    // A block's margins or paddings in this context.
    Edges block_edges(const BlockEdges& edges, const LengthContext& context) {
        if (edges.parsed) return *edges.parsed;
        return box_edges(edges.shorthand, edges.sides, context);
    }
    // vertical_length() of a block's length.
    std::optional<float> block_vertical(dom::NodeId id, const BlockLength& length, float em) {
        if (length.context_free) return length.parsed;
        return vertical_length(id, length.text, em);
    }
    // The computed display of a node, else the default of its element name; the
    // node must be valid.
    Display display_of(dom::NodeId id, const dom::NodeKind& kind);

    // Children (children.cpp): fills `chosen`, emptied first.
    std::expected<void, Error> choose_children(const dom::Node& node, Display display,
                                               Children& chosen);

    // Normal flow of a container's flow children (flow.cpp); returns the content height.
    std::expected<float, Error> normal_flow(const Container& container,
                                            std::span<const dom::NodeId> flow, int depth);

    // One text run (text.cpp): Text commands per line, one box; returns its height.
    std::expected<float, Error> text(dom::NodeId id, std::string_view string, float x, float y,
                                     float max_width, float font_size);

    // What a text node's runs are drawn with: its colour and its line height.
    struct RunStyle {
        render::Color colour;
        float line_height;
    };
    RunStyle run_style(dom::NodeId id, float font_size) const;
    // run_style() without the per-block memo, among the last few answers.
    RunStyle parse_run_style(dom::NodeId id, float font_size) const;
    // The same output as text() for a run the word flow has already collapsed and
    // fitted on one line, whose width it knows: such a run is never measured again.
    std::expected<float, Error> text_line(dom::NodeId id, std::string run, float x, float y,
                                          float width, float font_size, const RunStyle& style);

    // Width estimates (intrinsic.cpp).
    std::expected<float, Error> intrinsic(dom::NodeId id, float font_size, int depth);
    // intrinsic() without the memo; `reach` is set to how many levels below the node
    // the estimate went.
    std::expected<float, Error> natural_width(dom::NodeId id, const dom::Node* node,
                                              float font_size, int depth, int& reach);
    std::expected<float, Error> min_inline(dom::NodeId id, float available_width, int depth);

    // Replaced elements (replaced.cpp).
    std::optional<ImageSize> image_size(dom::NodeId id, float available_width, float font_size);
    std::optional<dom::NodeId> selected_option(std::span<const dom::NodeId> children) const;
    // The content of an element with an image size: its picture or its alternative text.
    std::expected<float, Error> image_content(const Container& container, const ImageSize& image,
                                              bool forced_width);

    std::expected<float, Error> measure(std::string_view string, float size);
    // measure(" ", size): every text of the word flow needs it, and once the size's
    // table knows the space it is one load.
    std::expected<float, Error> space_width(float size) {
        if (const TextMeasure::AsciiTable* table = measure_.ascii_table(size)) {
            // The same sum from zero that measuring the one character makes.
            if (const float known = table->advance[' ']; known >= 0) return 0.0f + known;
        }
        return measure(" ", size);
    }
    // The pass's measuring object, for callers that measure many words at one size.
    TextMeasure& text_measure() { return measure_; }

    const dom::Document& document() const { return document_; }
    float viewport_width() const { return viewport_width_; }
    float viewport_height() const { return viewport_height_; }

  private:
    // Fills every slot's style and block from the style map.
    void index_styles();
    BoxFacts work_out_facts(StyleRef style);

    const dom::Document& document_;
    const StyleMap& styles_;
    const ImageMap& images_;
    float viewport_width_;
    float viewport_height_;
    TextMeasure measure_;
    // The last few run_style() answers, by the identity of the values they parsed.
    struct RunStyleMemo {
        std::optional<std::string_view> colour;
        std::optional<std::string_view> line_height;
        float font_size = 0;
        RunStyle style;
    };
    mutable RecentAnswers<RunStyleMemo, 8> run_styles_;
    struct EdgesMemo {
        std::optional<std::string_view> shorthand;
        std::array<std::optional<std::string_view>, 4> sides;
        LengthContext context;
        bool context_free = false;  // no value reads the context: any context matches
        Edges edges;
    };
    RecentAnswers<EdgesMemo, 8> edges_;
    // The last few background colours, by the identity of the two values read.
    struct BackgroundMemo {
        std::optional<std::string_view> background;
        std::optional<std::string_view> background_color;
        render::Color colour;
    };
    RecentAnswers<BackgroundMemo, 4> backgrounds_;
    // This thread's buffers (base::PerThread, the one per-thread mechanism), or the
    // Engine's own while another Engine on this thread leases them or the thread exits.
    base::PerThread<PassBuffers>::Lease lease_;
    PassBuffers own_buffers_;
    PassBuffers& buffers_;
};

}  // namespace tavnor::layout
