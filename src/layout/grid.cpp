// Grids: the flow children of a display grid container placed row by row into the
// columns of grid-template-columns, each with its track's width forced.
// FIXME: only the column count and fr ratios are read from the template (fixed
// lengths are not honoured), there is no explicit placement, and only align-items
// center moves items.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

#include "layout/flex_grid.h"
#include "layout/whitespace.h"

namespace tavnor::layout {

namespace {

// The column count a template asks for, before clamping: repeat(N, ...) gives N (1
// when N is not an unsigned integer), anything else its number of tokens.
std::uint64_t requested_columns(std::string_view columns) {
    if (columns.size() >= 7 && columns.starts_with("repeat(")) {
        std::string_view count = columns.substr(7);
        count = trim(count.substr(0, count.find(',')));
        if (count.starts_with('+')) count.remove_prefix(1);
        std::uint64_t n = 0;
        const char* end = count.data() + count.size();
        const auto [ptr, ec] = std::from_chars(count.data(), end, n);
        if (count.empty() || ec != std::errc{} || ptr != end) return 1;
        return n;
    }
    std::uint64_t tokens = 0;
    Tokens all(columns);
    while (all.next()) ++tokens;
    return tokens;
}

}  // namespace

GridTracks grid_tracks(std::string_view template_columns, float content_width, float gap) {
    GridTracks tracks;
    tracks.count = static_cast<int>(std::clamp<std::uint64_t>(
        requested_columns(template_columns), 1, static_cast<std::uint64_t>(max_grid_columns)));

    // The fr values, one per token "<number>fr". A negative or non-finite one is no
    // fr value at all (negative flex factors are invalid in CSS), so that a template
    // with one cannot give a track a negative width. Only whether their count
    // matches the columns matters beyond the first max_grid_columns of them.
    double fr[max_grid_columns] = {};
    std::uint64_t fr_count = 0;
    double fr_sum = 0;
    Tokens tokens(template_columns);
    while (const std::optional<std::string_view> token = tokens.next()) {
        if (!token->ends_with("fr")) continue;
        const std::optional<float> value = parse_number(token->substr(0, token->size() - 2));
        if (!value || !std::isfinite(*value) || *value < 0) continue;
        if (fr_count < max_grid_columns) {
            fr[fr_count] = *value;
            fr_sum += *value;
        }
        ++fr_count;
    }

    const float avail = std::max(0.0f, content_width - gap * static_cast<float>(tracks.count - 1));
    const bool ratios = fr_count == static_cast<std::uint64_t>(tracks.count) && fr_sum > 0;
    for (int i = 0; i < tracks.count; ++i) {
        // In double: fr values up to the float range would overflow their float sum.
        tracks.width[i] = ratios ? static_cast<float>(avail * fr[i] / fr_sum)
                                 : avail / static_cast<float>(tracks.count);
    }
    return tracks;
}

std::expected<float, Error> grid(Engine& engine, const Container& c,
                                 std::span<const dom::NodeId> flow, int depth) {
    const FlexGridFacts& facts = engine.flex_grid_facts(c.id);
    const GridTracks tracks =
        grid_tracks(facts.grid_template_columns.value_or("1fr"), c.width, c.gap);
    // Each column's x offset: the tracks before it and one gap after each.
    float offset[max_grid_columns] = {};
    float before = 0;
    for (int column = 0; column < tracks.count; ++column) {
        offset[column] = before + c.gap * static_cast<float>(column);
        before += tracks.width[column];
    }

    const bool centre = facts.align == CrossAlign::Center;
    std::vector<PlacedChild> placed;
    if (centre) placed.reserve(flow.size());
    float row_y = c.y;
    float row_height = 0;
    int column = 0;
    for (std::size_t index = 0; index < flow.size(); ++index) {
        if (index > 0 && ++column == tracks.count) {
            column = 0;
            row_y += row_height + c.gap;
            row_height = 0;
        }
        const float track = tracks.width[column];
        PlacedChild child{engine.commands.size(), engine.boxes.size(), 0, 0, 0};
        const std::expected<float, Error> height =
            engine.node(flow[index], c.x + offset[column], row_y, track, track, depth + 1);
        if (!height) return std::unexpected(height.error());
        row_height = std::max(row_height, *height);
        if (centre) {
            child.end_command = engine.commands.size();
            child.end_box = engine.boxes.size();
            child.height = *height;
            placed.push_back(child);
        }
    }

    if (!centre) return row_height + (row_y - c.y);
    const float inner = engine.vertical_size(c.id, "min-height", c.font).value_or(0) -
                        c.padding_top - c.padding_bottom;
    const float cross = std::max(row_height, inner);
    for (const PlacedChild& child : placed) {
        move_down(engine, child, (cross - child.height) * 0.5f);
    }
    return cross + (row_y - c.y);
}

}  // namespace tavnor::layout
