// PropertyMap: property name to value text, kept ordered by the names' bytes. A
// sorted flat vector: a computed style holds a few dozen entries and is built once
// per element per frame, so one allocation beats a node per entry.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

class PropertyMap {
  public:
    using Entry = std::pair<std::string, std::string>;  // name, value
    using const_iterator = std::vector<Entry>::const_iterator;

    PropertyMap() = default;
    // From entries already sorted by name with unique names.
    explicit PropertyMap(std::vector<Entry> sorted) : entries_(std::move(sorted)) {}

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }

    // The value stored under exactly this name, or null.
    const std::string* find(std::string_view name) const {
        auto it = lower(name);
        return it != entries_.end() && it->first == name ? &it->second : nullptr;
    }
    std::optional<std::string_view> get(std::string_view name) const {
        const std::string* value = find(name);
        if (value == nullptr) return std::nullopt;
        return std::string_view(*value);
    }
    bool contains(std::string_view name) const { return find(name) != nullptr; }

    // Stores the value, replacing any earlier one.
    void set(std::string_view name, std::string_view value) {
        auto it = lower(name);
        if (it != entries_.end() && it->first == name) {
            it->second.assign(value);
        } else {
            entries_.emplace(it, std::string(name), std::string(value));
        }
    }
    void erase(std::string_view name) {
        auto it = lower(name);
        if (it != entries_.end() && it->first == name) entries_.erase(it);
    }
    void reserve(std::size_t n) { entries_.reserve(n); }

    friend bool operator==(const PropertyMap&, const PropertyMap&) = default;

  private:
    std::vector<Entry>::iterator lower(std::string_view name) {
        return std::lower_bound(
            entries_.begin(), entries_.end(), name,
            [](const Entry& e, std::string_view n) { return name_less(e.first, n); });
    }
    std::vector<Entry>::const_iterator lower(std::string_view name) const {
        return std::lower_bound(
            entries_.begin(), entries_.end(), name,
            [](const Entry& e, std::string_view n) { return name_less(e.first, n); });
    }

    std::vector<Entry> entries_;  // sorted by name; names unique
};

}  // namespace tavnor::css
