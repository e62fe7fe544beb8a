// StyleRef: read access to one node's computed style for the layout, which reads
// every property as raw text. A null reference is a node without a style entry: it
// has no properties at all.
#pragma once

#include <optional>
#include <string_view>

namespace tavnor::css {
struct ComputedStyle;
}

namespace tavnor::layout {

class StyleRef {
public:
    StyleRef() = default;
    explicit StyleRef(const css::ComputedStyle* style) : style_(style) {}

    bool present() const { return style_ != nullptr; }
    const css::ComputedStyle* computed() const { return style_; }
    // The property's computed text, or nothing.
    std::optional<std::string_view> get(std::string_view property) const;
    // Starts loading the style's entries into the cache. Styles are spread over the
    // heap, and a pass reads a few dozen properties of every node, so fetching a
    // child's entries while its siblings are laid out hides most of the latency.
    void prefetch() const;
    // Starts loading only the style object itself, whose entry list prefetch() reads:
    // done a level ahead, so that prefetch() does not wait for it.
    void prefetch_object() const {
        if (style_ != nullptr) __builtin_prefetch(style_);
    }
    // Whether the property's text is exactly `expected`.
    bool is(std::string_view property, std::string_view expected) const {
        const std::optional<std::string_view> v = get(property);
        return v && *v == expected;
    }

private:
    const css::ComputedStyle* style_ = nullptr;
};

}  // namespace tavnor::layout
