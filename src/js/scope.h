// The scope arena's entries: a scope's variables and its link to the enclosing
// scope. Scopes are only ever appended (closures refer to them by index), so a
// scope needs no lifetime tracking; the variables of one scope are few, kept in a
// flat list whose names are compared by length and hash before their bytes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "js/value.h"

namespace tavnor::js {

// The hash Vars files a name under: its length and three of its bytes, which is
// enough to tell apart the few names of one scope before their bytes are compared,
// and costs a handful of instructions on the evaluator's hottest path.
inline std::size_t name_hash(std::string_view name) {
    if (name.empty()) return 0;
    const auto byte = [&](std::size_t i) {
        return static_cast<std::size_t>(static_cast<unsigned char>(name[i]));
    };
    return (name.size() << 24) ^ (byte(0) << 16) ^ (byte(name.size() / 2) << 8) ^
           byte(name.size() - 1);
}

// Byte equality of two names of the same length, without a library call for the
// short names scripts use.
inline bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

class Vars {
  public:
    // Newest first: a name binds once per scope, and the locals a body declares are
    // read far more often than the `this` and parameters bound before them.
    Value* find(std::string_view name, std::size_t hash) {
        for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry) {
            if (entry->hash == hash && same_name(entry->name, name)) return &entry->value;
        }
        return nullptr;
    }
    const Value* find(std::string_view name, std::size_t hash) const {
        return const_cast<Vars*>(this)->find(name, hash);
    }
    Value* find(std::string_view name) { return find(name, name_hash(name)); }
    const Value* find(std::string_view name) const { return find(name, name_hash(name)); }

    // Binds the name, replacing an earlier binding of it.
    void set(std::string_view name, std::size_t hash, Value value) {
        if (Value* slot = find(name, hash)) {
            *slot = std::move(value);
            return;
        }
        entries_.emplace_back(std::string(name), hash, std::move(value));
    }
    void set(std::string_view name, Value value) { set(name, name_hash(name), std::move(value)); }
    void erase(std::string_view name) {
        const std::size_t hash = name_hash(name);
        std::erase_if(entries_, [&](const Entry& e) { return e.hash == hash && e.name == name; });
    }
    std::size_t size() const { return entries_.size(); }
    void reserve(std::size_t count) { entries_.reserve(count); }

  private:
    struct Entry {
        std::string name;
        std::size_t hash;
        Value value;
    };
    std::vector<Entry> entries_;
};

struct Scope {
    std::optional<std::size_t> parent;  // none for the global scope; 0 for a module scope
    Vars vars;
    // The address that import() resolves against for code defined in this scope.
    Text referrer;  // null when there is none
};

}  // namespace tavnor::js
