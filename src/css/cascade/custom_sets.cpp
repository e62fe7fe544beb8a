/*
 * Builds an element's custom property maps in single passes over sorted entries.
 * custom_working_set turns the winning declarations into changes and merges them with the parent's
 * entries, both in name order. ResolvedCustom gathers resolved pairs in one string, and finish
 * cuts it into views and makes the map, or hands back the parent's.
 */
#include "css/cascade/custom_sets.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "css/syntax/text.h"

namespace tavnor::css {

PropertyMap custom_working_set(const std::vector<Candidate>& winners, const ComputedStyle* parent) {
    struct Change {
        std::string_view name;
        std::optional<std::string_view> value;  // none: removed
    };
    std::vector<Change> changes;
    for (const Candidate& c : winners) {
        if (!c.custom) continue;
        std::string_view value = text::trim(c.value);
        if (value == "inherit" || value == "unset") {
            const Text* inherited = parent ? parent->custom.find(c.name) : nullptr;
            changes.push_back(
                {c.name, inherited ? std::optional<std::string_view>(*inherited) : std::nullopt});
        } else if (value == "initial") {
            changes.push_back({c.name, std::nullopt});
        } else {
            // The keywords are matched trimmed, but the value is kept as written.
            changes.push_back({c.name, c.value});
        }
    }
    // Stable: of two changes to one name the later one decides, as it would
    // applied in order.
    std::stable_sort(changes.begin(), changes.end(),
                     [](const Change& a, const Change& b) { return name_less(a.name, b.name); });
    const PropertyMap empty;
    const PropertyMap& inherited = parent ? parent->custom : empty;
    std::vector<PropertyMap::Entry> merged;
    merged.reserve(inherited.size() + changes.size());
    const PropertyMap::Entry* up = inherited.begin();
    for (std::size_t i = 0; i < changes.size(); ++i) {
        // Only the last of a run with one name is applied: with two changes to --a, the first is
        // skipped here.
        if (i + 1 < changes.size() && changes[i + 1].name == changes[i].name) continue;
        const Change& change = changes[i];
        while (up != inherited.end() && name_less(up->first, change.name)) merged.push_back(*up++);
        if (up != inherited.end() && up->first == change.name) ++up;  // replaced or removed
        if (change.value) merged.emplace_back(change.name, *change.value);
    }
    // Parent entries after the last change are taken over as they are.
    merged.insert(merged.end(), up, inherited.end());
    return PropertyMap(merged, {});
}

// No separator is stored, only sizes: --a with `1` and --b with `red` make `--a1--bred`, cut at 3,
// 4, 7 and 10.
void ResolvedCustom::add(std::string_view name, std::string_view value) {
    block_.append(name);
    block_.append(value);
    pieces_.push_back({name.size(), value.size()});
}

PropertyMap ResolvedCustom::finish(const ComputedStyle* parent) && {
    // The views are made once the block is complete: it does not move after.
    auto owner = std::make_shared<const std::string>(std::move(block_));
    const std::string_view text(*owner);
    std::vector<PropertyMap::Entry> entries;
    entries.reserve(pieces_.size());
    std::size_t at = 0;
    for (const Piece& piece : pieces_) {
        entries.emplace_back(text.substr(at, piece.name_size),
                             text.substr(at + piece.name_size, piece.value_size));
        at += piece.name_size + piece.value_size;
    }
    // Entries are compared in sequence, so this relies on add being called in the parent's name
    // order.
    if (parent != nullptr &&
        std::equal(entries.begin(), entries.end(), parent->custom.begin(), parent->custom.end())) {
        return parent->custom;
    }
    if (entries.empty()) return PropertyMap{};
    // The map gets the block's owner along with the views, which point into that block.
    return PropertyMap(entries, {std::move(owner)});
}

}  // namespace tavnor::css
