// Attributes: an element's attribute map, always ordered by the byte order of the
// names. A sorted flat vector: elements carry few attributes, and lookups and
// enumeration are what the tokenizer, cascade and scripts do most.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavnor::dom {

struct Attribute {
    std::string name;
    std::string value;

    friend bool operator==(const Attribute&, const Attribute&) = default;
};

class Attributes {
  public:
    using const_iterator = std::vector<Attribute>::const_iterator;

    Attributes() = default;

    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }

    // The value stored under exactly this name, or null.
    const std::string* find(std::string_view name) const {
        auto it = lower(name);
        return it != items_.end() && it->name == name ? &it->value : nullptr;
    }
    bool contains(std::string_view name) const { return find(name) != nullptr; }

    // Stores the pair, replacing an existing value; returns the value replaced.
    std::optional<std::string> set(std::string name, std::string value) {
        auto it = lower(name);
        if (it != items_.end() && it->name == name) {
            std::string old = std::move(it->value);
            it->value = std::move(value);
            return old;
        }
        items_.insert(it, Attribute{std::move(name), std::move(value)});
        return std::nullopt;
    }

    // Adds the pair only when the name is absent (the first value wins); returns
    // whether it was added.
    bool insert(std::string name, std::string value) {
        auto it = lower(name);
        if (it != items_.end() && it->name == name) return false;
        items_.insert(it, Attribute{std::move(name), std::move(value)});
        return true;
    }

    // Where `name` is stored or would go, so that a reader that must act between
    // the lookup and the insertion (a tokenizer reporting a duplicate before it
    // reads the value) searches once.
    struct Position {
        std::size_t index = 0;
        bool present = false;
    };
    Position position(std::string_view name) const {
        auto it = lower(name);
        return {static_cast<std::size_t>(it - items_.begin()),
                it != items_.end() && it->name == name};
    }

    // Adds a pair under a name that position() found absent, with no change in
    // between, at the place it gave. The strings are built where they are stored
    // from whatever makes a std::string (a moved string, or bytes that convert),
    // instead of being built first and moved in twice.
    template <typename Name, typename Value>
    void insert_at(Position where, Name&& name, Value&& value) {
        items_.emplace(items_.begin() + static_cast<std::ptrdiff_t>(where.index),
                       std::forward<Name>(name), std::forward<Value>(value));
    }

    // Removes the pair; returns its value, or nothing when the name was absent.
    std::optional<std::string> erase(std::string_view name) {
        auto it = lower(name);
        if (it == items_.end() || it->name != name) return std::nullopt;
        std::string old = std::move(it->value);
        items_.erase(it);
        return old;
    }

    friend bool operator==(const Attributes&, const Attributes&) = default;

  private:
    std::vector<Attribute>::iterator lower(std::string_view name) {
        return std::lower_bound(items_.begin(), items_.end(), name,
                                [](const Attribute& a, std::string_view n) { return a.name < n; });
    }
    const_iterator lower(std::string_view name) const {
        return std::lower_bound(items_.begin(), items_.end(), name,
                                [](const Attribute& a, std::string_view n) { return a.name < n; });
    }

    std::vector<Attribute> items_;  // sorted by name; names are unique
};

}  // namespace tavnor::dom
