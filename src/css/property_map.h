// PropertyMap: property name to value text, kept ordered by the names' bytes. A
// sorted flat vector shared between copies: a computed style holds a few dozen
// entries and is built once per element per frame, so one allocation beats a node
// per entry, and copying a style (as every text node does) shares instead.
#pragma once

#include <algorithm>
#include <memory>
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
    explicit PropertyMap(std::vector<Entry> sorted)
        : entries_(std::make_shared<std::vector<Entry>>(std::move(sorted))) {}

    std::size_t size() const { return view().size(); }
    bool empty() const { return view().empty(); }
    const_iterator begin() const { return view().begin(); }
    const_iterator end() const { return view().end(); }

    // The value stored under exactly this name, or null.
    const std::string* find(std::string_view name) const {
        const std::vector<Entry>& entries = view();
        auto it = lower(entries, name);
        return it != entries.end() && it->first == name ? &it->second : nullptr;
    }
    std::optional<std::string_view> get(std::string_view name) const {
        const std::string* value = find(name);
        if (value == nullptr) return std::nullopt;
        return std::string_view(*value);
    }
    bool contains(std::string_view name) const { return find(name) != nullptr; }

    // Stores the value, replacing any earlier one.
    void set(std::string_view name, std::string_view value) {
        std::vector<Entry>& entries = own();
        auto it = entries.begin() + (lower(entries, name) - entries.cbegin());
        if (it != entries.end() && it->first == name) {
            it->second.assign(value);
        } else {
            entries.emplace(it, std::string(name), std::string(value));
        }
    }
    void erase(std::string_view name) {
        if (!contains(name)) return;
        std::vector<Entry>& entries = own();
        entries.erase(entries.begin() + (lower(entries, name) - entries.cbegin()));
    }
    void reserve(std::size_t n) { own().reserve(n); }

    friend bool operator==(const PropertyMap& a, const PropertyMap& b) {
        return a.view() == b.view();
    }

  private:
    static const std::vector<Entry>& no_entries() {
        static const std::vector<Entry> none;
        return none;
    }
    const std::vector<Entry>& view() const { return entries_ ? *entries_ : no_entries(); }
    // The entries for writing, copied first when another map still shares them.
    std::vector<Entry>& own() {
        if (!entries_) {
            entries_ = std::make_shared<std::vector<Entry>>();
        } else if (entries_.use_count() > 1) {
            entries_ = std::make_shared<std::vector<Entry>>(*entries_);
        }
        return *entries_;
    }
    static const_iterator lower(const std::vector<Entry>& entries, std::string_view name) {
        return std::lower_bound(
            entries.begin(), entries.end(), name,
            [](const Entry& e, std::string_view n) { return name_less(e.first, n); });
    }

    // Sorted by name, names unique. Copies of a map share the entries until one of
    // them changes: a style is copied to every text node and inherited custom
    // properties pass unchanged from parent to child, so most copies never write.
    std::shared_ptr<std::vector<Entry>> entries_;
};

}  // namespace tavnor::css
