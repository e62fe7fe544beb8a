// Custom properties and var() (CSS Custom Properties Level 1): finding var() calls, their
// dependencies, cycle detection, and substitution with fallbacks under depth and size limits.
// Internal to the cascade; declared here so that it can be tested on its own.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "css/cascade/property_map.h"
#include "css/error.h"

namespace tavnor::css {

// var() arguments nest at most this many brackets deep.
inline constexpr std::size_t var_nesting_limit = 32;
// Fallbacks inside fallbacks, when collecting dependencies.
inline constexpr std::size_t max_dependency_depth = 32;
// Names on one path of the dependency walk.
inline constexpr std::size_t max_dependency_path = 64;
// resolve_value at this depth or deeper is NestingLimit.
inline constexpr std::size_t max_resolve_depth = 65;
// A substituted value longer than this is ValueLimit.
inline constexpr std::size_t max_value_bytes = 1048576;

// One var( ... ) in a text: where it starts and ends, and its argument.
struct VarCall {
    std::size_t start;  // the "v"
    std::size_t end;    // just after the ")"
    std::string argument;
};

// Every var( outside quoted strings and not preceded by a name character; a
// missing ")" is Syntax.
std::expected<std::vector<VarCall>, Error> vars(std::string_view text);

struct VarArgument {
    std::string_view name;                     // starts with "--", at least three bytes
    std::optional<std::string_view> fallback;  // after the first top-level comma, untrimmed
};
std::expected<VarArgument, Error> argument(std::string_view text);

// The names referenced by the text's var() calls, fallbacks included.
std::expected<void, Error> dependencies(std::string_view text, std::size_t depth,
                                        std::vector<std::string>& names);

// The names of `raw` that lie on a reference cycle.
std::expected<std::unordered_set<std::string>, Error> cyclic_names(const PropertyMap& raw);

// Substitutes var() references against one element's custom properties. Results
// are remembered per name, so shared references are resolved once.
class VarResolver {
  public:
    VarResolver(const PropertyMap& raw, const std::unordered_set<std::string>& cyclic)
        : raw_(raw), cyclic_(cyclic) {}

    // The resolved value of a custom property, nothing when it is cyclic, absent, or
    // depends on something that does not resolve.
    std::expected<std::optional<std::string>, Error> resolve_name(std::string_view name,
                                                                  std::size_t depth);
    // The text with every var() replaced; nothing when one cannot be replaced.
    std::expected<std::optional<std::string>, Error> resolve_value(std::string_view text,
                                                                   std::size_t depth);

  private:
    struct Resolved {
        std::optional<std::string> value;
        std::size_t height;  // how far below its own depth resolving it reached
    };

    const PropertyMap& raw_;
    const std::unordered_set<std::string>& cyclic_;
    std::unordered_map<std::string, Resolved> done_;
    std::unordered_set<std::string> resolving_;
    std::size_t deepest_ = 0;
};

}  // namespace tavnor::css
