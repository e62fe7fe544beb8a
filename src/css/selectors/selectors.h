// Selectors: a fixed subset of Selectors Level 4 parsed into compound selectors
// joined by combinators, with their specificity and the key the cascade indexes them
// by (anchor). Matching lives in css/selectors/matching.h. Used by the cascade.
#pragma once

#include <compare>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "css/error.h"

namespace tavnor::css {

struct Selector;

// Three counters compared ids first, then classes, then types. Additions saturate.
// A selector's specificity (Selectors Level 4, "Calculating a selector's
// specificity"): ids, then classes, attributes and pseudo-classes, then types.
struct Specificity {
    std::uint32_t ids = 0;
    std::uint32_t classes = 0;
    std::uint32_t types = 0;

    Specificity& operator+=(const Specificity& other);
    friend auto operator<=>(const Specificity&, const Specificity&) = default;
};

// The combinator between compound i and compound i + 1.
enum class Link : std::uint8_t {
    Descendant = 0,         // white space
    Child = 1,              // >
    NextSibling = 2,        // +
    SubsequentSibling = 3,  // ~
};

struct PseudoClass {
    struct Root {
        friend bool operator==(const Root&, const Root&) = default;
    };
    struct Empty {
        friend bool operator==(const Empty&, const Empty&) = default;
    };
    struct FirstChild {
        friend bool operator==(const FirstChild&, const FirstChild&) = default;
    };
    struct LastChild {
        friend bool operator==(const LastChild&, const LastChild&) = default;
    };
    struct OnlyChild {
        friend bool operator==(const OnlyChild&, const OnlyChild&) = default;
    };
    // :nth-child(a n + b) and its last / of-type forms.
    struct Nth {
        std::int64_t a = 0;
        std::int64_t b = 0;
        bool from_end = false;
        bool of_type = false;
        friend bool operator==(const Nth&, const Nth&) = default;
    };
    struct Not {
        std::vector<Selector> selectors;
        friend bool operator==(const Not&, const Not&) = default;
    };
    struct Is {
        std::vector<Selector> selectors;
        friend bool operator==(const Is&, const Is&) = default;
    };
    struct Where {
        std::vector<Selector> selectors;
        friend bool operator==(const Where&, const Where&) = default;
    };
    // link, any-link, visited, hover, active, focus, focus-within, enabled,
    // disabled, checked.
    struct ElementState {
        std::string name;
        friend bool operator==(const ElementState&, const ElementState&) = default;
    };

    using Value = std::variant<Root, Empty, FirstChild, LastChild, OnlyChild, Nth, Not, Is, Where,
                               ElementState>;
    Value value;

    friend bool operator==(const PseudoClass&, const PseudoClass&) = default;
};

enum class AttributeOperator : std::uint8_t {
    Exists,     // [name]
    Equals,     // =
    Includes,   // ~=
    DashMatch,  // |=
    Prefix,     // ^=
    Suffix,     // $=
    Substring,  // *=
};

struct Simple {
    struct Type {
        std::string name;  // ASCII lower case
        friend bool operator==(const Type&, const Type&) = default;
    };
    struct Universal {
        friend bool operator==(const Universal&, const Universal&) = default;
    };
    struct Id {
        std::string name;
        friend bool operator==(const Id&, const Id&) = default;
    };
    struct Class {
        std::string name;
        friend bool operator==(const Class&, const Class&) = default;
    };
    struct Attribute {
        std::string name;  // ASCII lower case
        AttributeOperator op = AttributeOperator::Exists;
        std::string value;
        bool case_insensitive = false;
        friend bool operator==(const Attribute&, const Attribute&) = default;
    };
    struct Pseudo {
        PseudoClass pseudo;
        friend bool operator==(const Pseudo&, const Pseudo&) = default;
    };

    using Value = std::variant<Type, Universal, Id, Class, Attribute, Pseudo>;
    Value value;

    friend bool operator==(const Simple&, const Simple&) = default;
};

using Compound = std::vector<Simple>;

// The key under which the cascade indexes a selector: taken from its last compound.
struct Anchor {
    enum class Kind : std::uint8_t { None, Id, Class, Type };
    Kind kind = Kind::None;
    std::string_view name;  // points into the selector
};

struct Selector {
    std::vector<Compound> compounds;  // left to right; never empty, no compound empty
    std::vector<Link> links;          // one fewer than compounds
    Specificity specificity;

    Anchor anchor() const;

    // The same compounds, combinators and specificity: matches the same elements.
    friend bool operator==(const Selector&, const Selector&) = default;
};

// Selector texts longer than this are InputLimit.
inline constexpr std::size_t max_selector_bytes = 65536;
// :not / :is / :where nest at most this deep (NestingLimit beyond).
inline constexpr std::size_t max_selector_depth = 16;
// At most this many compound selectors in one selector (NestingLimit beyond).
inline constexpr std::size_t max_compounds = 64;

std::expected<Selector, Error> parse_selector_depth(std::string_view text, std::size_t depth);

// A whole selector list (a rule's prelude): every part parsed at depth 0; one bad
// part fails the list.
std::expected<std::vector<Selector>, Error> parse_selector_list(std::string_view text);

}  // namespace tavnor::css
