// PropertyMap: property name to value text, kept ordered by the names' bytes. A
// sorted flat vector of views shared between copies: a computed style holds a few
// dozen entries and is built once per element per frame, so the entries are views
// into text that many styles share (the prepared sheets' declarations, the property
// tables, the parent's values) rather than a pair of owned strings each. Copying a
// style (as every text node does) shares the entries too.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/compiler.h"
#include "css/cascade/property_ids.h"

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
    using const_iterator = const Entry*;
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
    PropertyMap(std::span<const Entry> sorted, std::vector<TextOwner> owners)
        : storage_(Storage::make(sorted, {}, std::move(owners))) {
        storage_->index();
    }
    // The same with the known properties' slots already worked out, and the owner
    // most entries point into (the prepared sheets' text) kept apart from the rest,
    // which are usually none.
    PropertyMap(std::span<const Entry> sorted, TextOwner main_owner, std::vector<TextOwner> owners,
                const Slots& slots)
        : storage_(Storage::make(sorted, std::move(main_owner), std::move(owners))) {
        storage_->slot_of = slots;
    }

    PropertyMap(const PropertyMap& other) : storage_(other.storage_) { retain(); }
    PropertyMap(PropertyMap&& other) noexcept : storage_(other.storage_) {
        other.storage_ = nullptr;
    }
    PropertyMap& operator=(const PropertyMap& other) {
        if (this != &other) {
            PropertyMap copy(other);
            std::swap(storage_, copy.storage_);
        }
        return *this;
    }
    PropertyMap& operator=(PropertyMap&& other) noexcept {
        std::swap(storage_, other.storage_);
        return *this;
    }
    ~PropertyMap() { release(); }

    std::size_t size() const { return storage_ ? storage_->count : 0; }
    bool empty() const { return size() == 0; }
    const_iterator begin() const { return storage_ ? storage_->entries() : nullptr; }
    const_iterator end() const { return begin() + size(); }

    // The value stored under exactly this name, or null.
    const Text* find(std::string_view name) const {
        const Entry* it = lower(name);
        return it != end() && it->first == name ? &it->second : nullptr;
    }
    // The entry of a known property, without a search; or null.
    const Entry* entry(PropertyId id) const {
        if (!storage_) return nullptr;
        const std::uint16_t slot = storage_->slot_of[id];
        if (slot == absent) return nullptr;
        if (slot == far) return lower(known_property_names[id]);  // recorded, so present
        return storage_->entries() + slot;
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

    // The storage this map shares with its copies; null when empty. Two maps with
    // the same identity hold the same entries (storage never changes once built).
    const void* identity() const { return storage_; }

    // Calls visit for every block of text the entries point into (besides static
    // tables).
    template <class Visit>
    void for_each_owner(Visit&& visit) const {
        if (!storage_) return;
        if (storage_->main_owner) visit(storage_->main_owner);
        for (const TextOwner& owner : storage_->owners) visit(owner);
    }

    // Stores a copy of the value, replacing any earlier one. Builds new storage:
    // other maps may share this one. A copy of the whole map per write, so not for
    // building a map entry by entry (the cascade builds its maps whole, from sorted
    // entries); tests write.
    void set(std::string_view name, std::string_view value) {
        std::vector<Entry> entries(begin(), end());
        auto it = entries.begin() + (lower(name) - begin());
        const bool present = it != entries.end() && it->first == name;
        // Name and value share one block; a present entry keeps its name.
        std::string block;
        block.reserve(name.size() + value.size());
        if (!present) block.append(name);
        block.append(value);
        TextOwner owner = std::make_shared<const std::string>(std::move(block));
        const std::string_view text(*owner);
        if (present) {
            it->second = text;
        } else {
            entries.emplace(it, text.substr(0, name.size()), text.substr(name.size()));
        }
        std::vector<TextOwner> owners = storage_ ? storage_->owners : std::vector<TextOwner>{};
        owners.push_back(std::move(owner));
        replace(entries, std::move(owners));
    }
    void erase(std::string_view name) {
        if (!contains(name)) return;
        std::vector<Entry> entries(begin(), end());
        entries.erase(entries.begin() + (lower(name) - begin()));
        replace(entries, storage_->owners);
    }

    // Starts loading the map's storage, slots and entries, into the cache.
    void prefetch() const {
        if (!storage_) return;
        const char* first = reinterpret_cast<const char*>(storage_);
        const char* last = reinterpret_cast<const char*>(end());
        for (const char* line = first; line < last; line += 64) TAVNOR_PREFETCH(line);
    }

    friend bool operator==(const PropertyMap& a, const PropertyMap& b) {
        if (a.storage_ == b.storage_) return true;
        // Entries of styles built from the same sheets mostly view the same bytes,
        // which are equal without reading them.
        auto same = [](std::string_view x, std::string_view y) {
            return x.size() == y.size() && (x.data() == y.data() || x == y);
        };
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                          [&](const Entry& x, const Entry& y) {
                              return same(x.first, y.first) && same(x.second, y.second);
                          });
    }

  private:
    // One allocation: the counts and owners, then the entries right after. Shared
    // by copies, never changed once built (writes build new storage).
    struct Storage {
        Slots slot_of = no_slots();
        std::atomic<std::size_t> references{1};
        std::size_t count = 0;
        TextOwner main_owner;
        std::vector<TextOwner> owners;

        Entry* entries() { return reinterpret_cast<Entry*>(this + 1); }
        const Entry* entries() const { return reinterpret_cast<const Entry*>(this + 1); }

        static Storage* make(std::span<const Entry> sorted, TextOwner main_owner,
                             std::vector<TextOwner> owners) {
            static_assert(sizeof(Storage) % alignof(Entry) == 0);
            static_assert(std::is_trivially_destructible_v<Entry>);
            void* block = ::operator new(sizeof(Storage) + sorted.size() * sizeof(Entry));
            auto* storage = new (block) Storage;
            storage->count = sorted.size();
            storage->main_owner = std::move(main_owner);
            storage->owners = std::move(owners);
            std::uninitialized_copy(sorted.begin(), sorted.end(), storage->entries());
            return storage;
        }
        static void destroy(Storage* storage) {
            storage->~Storage();  // the entries are views: nothing to destroy
            ::operator delete(storage);
        }
        void index() {
            slot_of = no_slots();
            for (std::size_t i = 0; i < count; ++i) {
                const PropertyId id = property_id(entries()[i].first);
                if (id != unknown_property) slot_of[id] = slot_for(i);
            }
        }
    };

    void retain() {
        if (storage_) storage_->references.fetch_add(1, std::memory_order_relaxed);
    }
    void release() {
        if (storage_ && storage_->references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            Storage::destroy(storage_);
        }
        storage_ = nullptr;
    }
    void replace(const std::vector<Entry>& entries, std::vector<TextOwner> owners) {
        TextOwner main_owner = storage_ ? storage_->main_owner : TextOwner{};
        Storage* built = Storage::make(entries, std::move(main_owner), std::move(owners));
        built->index();
        release();
        storage_ = built;
    }
    const Entry* lower(std::string_view name) const {
        return std::lower_bound(begin(), end(), name, [](const Entry& e, std::string_view n) {
            return name_less(e.first, n);
        });
    }

    // Sorted by name, names unique. Copies of a map share the storage: a style is
    // copied to every text node and inherited custom properties pass unchanged from
    // parent to child, so most copies never write.
    Storage* storage_ = nullptr;
};

}  // namespace tavnor::css
