// StyleRef: read access to one node's computed style for the layout, which reads
// every property as raw text. A null reference is a node without a style entry: it
// has no properties at all.
#pragma once

#include <optional>
#include <string_view>

#include "base/compiler.h"
#include "css/cascade/cascade.h"
#include "css/cascade/property_ids.h"

namespace tavnor::layout {

// A property name written in the program, with its id looked up while building.
// OPTIMIZATION: the layout reads a dozen properties of every node by name, and finding each id
// at run time cost a hash and a name comparison per read.
class PropertyName {
  public:
    consteval PropertyName(const char* name)  // NOLINT: implicit, so "color" reads as a name
        : name_(name), id_(css::property_id(name_)) {}
    std::string_view name() const { return name_; }
    css::PropertyId id() const { return id_; }

  private:
    std::string_view name_;
    css::PropertyId id_;
};

// Whether two values read from styles are the same text at the same place. The
// styles do not change during a pass, so such values read alike; values are views
// into text that many styles share (the sheets' declarations, inherited values).
inline bool same_text(const std::optional<std::string_view>& a,
                      const std::optional<std::string_view>& b) {
    if (!a || !b) return a.has_value() == b.has_value();
    return a->data() == b->data() && a->size() == b->size();
}

class StyleRef {
  public:
    StyleRef() = default;
    explicit StyleRef(const css::ComputedStyle* style) : style_(style) {}

    bool present() const { return style_ != nullptr; }
    const css::ComputedStyle* computed() const { return style_; }
    // The property's computed text, or nothing.
    std::optional<std::string_view> get(PropertyName property) const {
        if (property.id() != css::unknown_property) return get(property.id());
        return find(property.name());
    }
    // OPTIMIZATION: inlined: the layout reads a dozen properties of every node this way, and the
    // call and the answer's trip through memory cost more than the read.
    TAVNOR_ALWAYS_INLINE std::optional<std::string_view> get(css::PropertyId id) const {
        if (style_ == nullptr) return std::nullopt;
        return style_->get(id);
    }
    // The same for a name made at run time.
    std::optional<std::string_view> find(std::string_view property) const;
    // Whether the property's text is exactly `expected`.
    bool is(PropertyName property, std::string_view expected) const {
        const std::optional<std::string_view> v = get(property);
        return v && *v == expected;
    }

  private:
    const css::ComputedStyle* style_ = nullptr;
};

}  // namespace tavnor::layout
