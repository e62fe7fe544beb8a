// The tree builder's stack of open elements (the HTML standard's §13.2.4.2). Each
// entry keeps a copy of the element's name, its element id and its element-set
// flags, because scope tests and implied end tags walk the stack on nearly every
// token and must not look names up again.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dom/node_id.h"
#include "html/element_sets.h"
#include "html/token_bytes.h"

namespace tavnor::html {

struct OpenElement {
    OpenElement(dom::NodeId id, ElementId element, std::string_view name)
        : id(id), flags(flags_of(element)), element(element), name(name) {}
    OpenElement(dom::NodeId id, ElementId element, const TokenBytes& name)
        : id(id), flags(flags_of(element)), element(element), name(name) {}

    dom::NodeId id;
    std::uint16_t flags = 0;
    ElementId element = ElementId::Other;
    std::string name;

    bool is(std::uint16_t flag) const { return (flags & flag) != 0; }
    // Whether this is the element `element` of the sets, or for Other the element
    // named `name`, which only names outside the sets are compared by.
    bool named(ElementId element_of_name, std::string_view name_itself) const {
        return element == element_of_name &&
               (element_of_name != ElementId::Other || std::string_view(name) == name_itself);
    }
};

class OpenElements {
  public:
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const OpenElement& operator[](std::size_t i) const { return entries_[i]; }
    const OpenElement& back() const { return entries_.back(); }
    const OpenElement& front() const { return entries_.front(); }

    void push(dom::NodeId id, std::string_view name) { push(id, name, element_id(name)); }
    // For a name whose id is already looked up. The entry is built in place:
    // the name is copied once, and a short name's copy is a library call.
    void push(dom::NodeId id, std::string_view name, ElementId element) {
        entries_.emplace_back(id, element, name);
        if (entries_.back().is(kTable)) ++tables_;
    }
    // For a name held in a string: a string's buffer holds capacity() + 1
    // readable bytes, so a short name is copied with one sixteen-byte load and
    // store, not a library call sized to it.
    void push(dom::NodeId id, const std::string& name, ElementId element) {
        entries_.emplace_back(id, element, TokenBytes{name, name.data() + name.capacity() + 1});
        if (entries_.back().is(kTable)) ++tables_;
    }
    // For a name still in the input.
    void push(dom::NodeId id, const TokenBytes& name, ElementId element) {
        entries_.emplace_back(id, element, name);
        if (entries_.back().is(kTable)) ++tables_;
    }
    void insert(std::size_t at, dom::NodeId id, std::string_view name) { add(at, entry(id, name)); }
    void pop() {
        if (entries_.back().is(kTable)) --tables_;
        entries_.pop_back();
    }
    // Keeps the bottom `count` entries.
    void truncate(std::size_t count) {
        for (std::size_t i = count; i < entries_.size(); ++i) {
            if (entries_[i].is(kTable)) --tables_;
        }
        if (count < entries_.size()) {
            entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(count), entries_.end());
        }
    }
    void erase(std::size_t at) {
        if (entries_[at].is(kTable)) --tables_;
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
    }
    // The same element name under a new node (the adoption agency's clones).
    void replace(std::size_t at, dom::NodeId id) { entries_[at].id = id; }
    void clear() {
        entries_.clear();
        tables_ = 0;
    }

    // Whether a table is open: asked for every token in the body, so counted as
    // entries come and go rather than searched for.
    bool has_table() const { return tables_ != 0; }

    std::optional<std::size_t> find(dom::NodeId id) const {
        for (std::size_t i = entries_.size(); i-- > 0;) {
            if (entries_[i].id == id) return i;
        }
        return std::nullopt;
    }
    bool contains(dom::NodeId id) const { return find(id).has_value(); }
    void remove(dom::NodeId id) {
        if (auto at = find(id)) erase(*at);
    }
    // Index of the topmost entry that is `element` (or, for Other, named `name`).
    std::optional<std::size_t> topmost(ElementId element, std::string_view name) const {
        for (std::size_t i = entries_.size(); i-- > 0;) {
            if (entries_[i].named(element, name)) return i;
        }
        return std::nullopt;
    }
    // Index of the topmost entry carrying `flag`.
    std::optional<std::size_t> topmost_with(std::uint16_t flag) const {
        for (std::size_t i = entries_.size(); i-- > 0;) {
            if (entries_[i].is(flag)) return i;
        }
        return std::nullopt;
    }

  private:
    static OpenElement entry(dom::NodeId id, std::string_view name) {
        return OpenElement(id, element_id(name), name);
    }

    void add(std::size_t at, OpenElement&& added) {
        if (added.is(kTable)) ++tables_;
        entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(at), std::move(added));
    }

    std::vector<OpenElement> entries_;
    std::size_t tables_ = 0;  // entries flagged kTable
};

}  // namespace tavnor::html
