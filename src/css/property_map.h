// PropertyMap: property name to value text, kept ordered by the names' bytes. A
// sorted flat vector of views shared between copies: a computed style holds a few
// dozen entries and is built once per element per frame, so the entries are views
// into text that many styles share (the prepared sheets' declarations, the property
// tables, the parent's values) rather than a pair of owned strings each. Copying a
// style (as every text node does) shares the entries too.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "css/property_ids.h"

namespace tavnor::css {

// Byte order of two property names. Names are short and usually differ early, so a
// plain loop beats a call into the library's memcmp on this hot path.
inline bool name_less(std::string_view a, std::string_view b) {
    std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
    }
    return a.size() < b.size();
}

// The text of a name or value in a map: a view, which also converts to an owned
// string where a caller wants one.
struct Text : std::string_view {
    Text() = default;
    Text(std::string_view text) : std::string_view(text) {}
    operator std::string() const { return std::string(data(), size()); }
};

// A block of text that entries may point into; shared by every map that does.
using TextOwner = std::shared_ptr<const std::string>;

// Whether a non-empty view points into the owner's bytes.
inline bool points_into(std::string_view text, const std::string& owner) {
    return !text.empty() && std::less_equal<const char*>{}(owner.data(), text.data()) &&
           std::less<const char*>{}(text.data(), owner.data() + owner.size());
}

class PropertyMap {
  public:
    using Entry = std::pair<Text, Text>;  // name, value
    using const_iterator = std::vector<Entry>::const_iterator;
    // Where each known property's entry is, so that reads by id need no search.
    using Slots = std::array<std::uint16_t, known_property_count>;
    static constexpr std::uint16_t absent = 0xFFFF;
    static constexpr std::uint16_t far = 0xFFFE;  // a position too large for a slot

    static constexpr Slots no_slots() {
        Slots slots{};
        slots.fill(absent);
        return slots;
    }
    static constexpr std::uint16_t slot_for(std::size_t position) {
        return position < far ? static_cast<std::uint16_t>(position) : far;
    }

    PropertyMap() = default;
    // From entries already sorted by name with unique names, whose text is static or
    // held by one of `owners`.
    PropertyMap(std::vector<Entry> sorted, std::vector<TextOwner> owners)
        : storage_(std::make_shared<Storage>()) {
        storage_->entries = std::move(sorted);
        storage_->owners = std::move(owners);
        storage_->index();
    }
    // The same with the known properties' slots already worked out, and the owner
    // most entries point into (the prepared sheets' text) kept apart from the rest,
    // which are usually none.
    PropertyMap(std::vector<Entry> sorted, TextOwner main_owner, std::vector<TextOwner> owners,
                const Slots& slots)
        : storage_(std::make_shared<Storage>()) {
        storage_->slot_of = slots;
        storage_->entries = std::move(sorted);
        storage_->main_owner = std::move(main_owner);
        storage_->owners = std::move(owners);
    }

    std::size_t size() const { return view().size(); }
    bool empty() const { return view().empty(); }
    const_iterator begin() const { return view().begin(); }
    const_iterator end() const { return view().end(); }

    // The value stored under exactly this name, or null.
    const Text* find(std::string_view name) const {
        const std::vector<Entry>& entries = view();
        auto it = lower(entries, name);
        return it != entries.end() && it->first == name ? &it->second : nullptr;
    }
    // The entry of a known property, without a search; or null.
    const Entry* entry(PropertyId id) const {
        if (!storage_) return nullptr;
        const std::uint16_t slot = storage_->slot_of[id];
        if (slot == absent) return nullptr;
        if (slot == far) {
            auto it = lower(storage_->entries, known_property_names[id]);
            return &*it;  // a slot is only ever recorded for an entry that is there
        }
        return &storage_->entries[slot];
    }
    const Text* find(PropertyId id) const {
        const Entry* found = entry(id);
        return found ? &found->second : nullptr;
    }
    std::optional<std::string_view> get(PropertyId id) const {
        const Text* value = find(id);
        if (value == nullptr) return std::nullopt;
        return std::string_view(*value);
    }
    std::optional<std::string_view> get(std::string_view name) const {
        const Text* value = find(name);
        if (value == nullptr) return std::nullopt;
        return std::string_view(*value);
    }
    bool contains(std::string_view name) const { return find(name) != nullptr; }

    // Calls visit for every block of text the entries point into (besides static
    // tables).
    template <class Visit>
    void for_each_owner(Visit&& visit) const {
        if (!storage_) return;
        if (storage_->main_owner) visit(storage_->main_owner);
        for (const TextOwner& owner : storage_->owners) visit(owner);
    }

    // Stores a copy of the value, replacing any earlier one.
    void set(std::string_view name, std::string_view value) {
        Storage& storage = own();
        std::vector<Entry>& entries = storage.entries;
        auto it = entries.begin() + (lower(entries, name) - entries.cbegin());
        const bool present = it != entries.end() && it->first == name;
        // Name and value share one block; a present entry keeps its name.
        std::string block;
        block.reserve(name.size() + value.size());
        if (!present) block.append(name);
        block.append(value);
        TextOwner owner = std::make_shared<const std::string>(std::move(block));
        const std::string_view text(*owner);
        storage.owners.push_back(std::move(owner));
        if (present) {
            it->second = text;
        } else {
            entries.emplace(it, text.substr(0, name.size()), text.substr(name.size()));
            storage.index();
        }
    }
    void erase(std::string_view name) {
        if (!contains(name)) return;
        Storage& storage = own();
        std::vector<Entry>& entries = storage.entries;
        entries.erase(entries.begin() + (lower(entries, name) - entries.cbegin()));
        storage.index();
    }
    void reserve(std::size_t n) { own().entries.reserve(n); }

    // Starts loading the storage and the entries into the cache.
    void prefetch() const {
        if (!storage_) return;
        const char* object = reinterpret_cast<const char*>(storage_.get());
        for (std::size_t at = 0; at < sizeof(Storage); at += 64) __builtin_prefetch(object + at);
        const std::vector<Entry>& entries = storage_->entries;
        if (entries.empty()) return;
        const char* first = reinterpret_cast<const char*>(entries.data());
        const char* last = reinterpret_cast<const char*>(&entries.back());
        for (const char* line = first; line <= last; line += 64) __builtin_prefetch(line);
    }

    friend bool operator==(const PropertyMap& a, const PropertyMap& b) {
        return a.view() == b.view();
    }

  private:
    // The slots first: a read by id touches them before the entries.
    struct Storage {
        Slots slot_of = no_slots();
        std::vector<Entry> entries;
        TextOwner main_owner;
        std::vector<TextOwner> owners;

        void index() {
            slot_of = no_slots();
            for (std::size_t i = 0; i < entries.size(); ++i) {
                const PropertyId id = property_id(entries[i].first);
                if (id != unknown_property) slot_of[id] = slot_for(i);
            }
        }
    };

    static const std::vector<Entry>& no_entries() {
        static const std::vector<Entry> none;
        return none;
    }
    const std::vector<Entry>& view() const { return storage_ ? storage_->entries : no_entries(); }
    // The storage for writing, copied first when another map still shares it. The
    // copy keeps the same owners, as its entries point into the same text.
    Storage& own() {
        if (!storage_) {
            storage_ = std::make_shared<Storage>();
        } else if (storage_.use_count() > 1) {
            storage_ = std::make_shared<Storage>(*storage_);
        }
        return *storage_;
    }
    static const_iterator lower(const std::vector<Entry>& entries, std::string_view name) {
        return std::lower_bound(
            entries.begin(), entries.end(), name,
            [](const Entry& e, std::string_view n) { return name_less(e.first, n); });
    }

    // Sorted by name, names unique. Copies of a map share the storage until one of
    // them changes: a style is copied to every text node and inherited custom
    // properties pass unchanged from parent to child, so most copies never write.
    std::shared_ptr<Storage> storage_;
};

}  // namespace tavnor::css
