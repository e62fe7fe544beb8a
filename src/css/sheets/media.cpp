// Media query evaluation for the few features a desktop screen answers.
#include "css/sheets/media.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string>

#include "css/syntax/syntax.h"
#include "css/syntax/text.h"

namespace tavnor::css {

namespace {

// 1em = 1rem = 16px in media queries, whatever the page's font size.
constexpr double pixels_per_em = 16;

// A length: a number followed by px, em or rem, or a bare 0. Nothing for anything
// else, including a non-finite number.
std::optional<double> length(std::string_view value) {
    if (value == "0") return 0.0;
    double scale = 1;
    if (value.ends_with("rem")) {
        scale = pixels_per_em;
        value.remove_suffix(3);
    } else if (value.ends_with("em")) {
        scale = pixels_per_em;
        value.remove_suffix(2);
    } else if (value.ends_with("px")) {
        value.remove_suffix(2);
    } else {
        return std::nullopt;
    }
    // from_chars takes a leading "-" but not "+".
    if (value.starts_with('+')) {
        value.remove_prefix(1);
        if (value.starts_with('-')) return std::nullopt;
    }
    double number = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error != std::errc() || end != value.data() + value.size() || !std::isfinite(number)) {
        return std::nullopt;
    }
    return number * scale;
}

// One "(name: value)" feature, already lower-cased, without its parentheses.
bool feature_holds(std::string_view feature, const MediaEnv& env) {
    std::size_t colon = feature.find(':');
    if (colon == std::string_view::npos) return false;
    std::string_view name = text::trim(feature.substr(0, colon));
    std::string_view value = text::trim(feature.substr(colon + 1));
    const double width = env.width;
    const double height = env.height;

    if (name == "width" || name == "min-width" || name == "max-width" || name == "min-height" ||
        name == "max-height") {
        auto wanted = length(value);
        if (!wanted) return false;
        if (name == "width") return width == *wanted;
        if (name == "min-width") return width >= *wanted;
        if (name == "max-width") return width <= *wanted;
        if (name == "min-height") return height >= *wanted;
        return height <= *wanted;
    }
    if (name == "orientation") {
        if (value == "portrait") return width <= height;
        if (value == "landscape") return width > height;
        return false;
    }
    if (name == "hover" || name == "any-hover") return value == "hover";
    if (name == "pointer" || name == "any-pointer") return value == "fine";
    if (name == "prefers-color-scheme") {
        if (value == "dark") return env.dark;
        if (value == "light") return !env.dark;
        return false;
    }
    if (name == "prefers-reduced-motion") {
        if (value == "reduce") return env.reduced_motion;
        if (value == "no-preference") return !env.reduced_motion;
        return false;
    }
    return false;
}

// The terms of one query after "not" and "only": an optional media type first, then
// "and" words and parenthesised features, all of which must hold.
bool terms_hold(std::string_view rest, const MediaEnv& env) {
    std::size_t at = 0;
    bool first = true;
    while (true) {
        while (at < rest.size() && text::is_ascii_space(rest[at])) ++at;
        if (at >= rest.size()) return true;
        if (rest[at] == '(') {
            std::size_t close = rest.find(')', at);
            if (close == std::string_view::npos) return false;
            if (!feature_holds(rest.substr(at + 1, close - at - 1), env)) return false;
            at = close + 1;
        } else {
            std::size_t end = at;
            while (end < rest.size() && !text::is_ascii_space(rest[end]) && rest[end] != '(') ++end;
            std::string_view word = rest.substr(at, end - at);
            at = end;
            if (word == "and") {
                // joins terms; nothing to check
            } else if (first && word == "all") {
            } else if (first && word == "print") {
                if (!env.print) return false;
            } else if (first && word == "screen") {
                if (env.print) return false;
            } else {
                return false;
            }
        }
        first = false;
    }
}

bool query_holds(std::string_view query, const MediaEnv& env) {
    std::string lowered = text::ascii_lowercase(text::trim(query));
    std::string_view rest = lowered;
    bool inverted = false;
    if (rest.starts_with("not ")) {
        inverted = true;
        rest.remove_prefix(4);
    }
    if (rest.starts_with("only ")) rest.remove_prefix(5);
    return terms_hold(rest, env) != inverted;
}

}  // namespace

bool media_matches(std::string_view query_list, const MediaEnv& env) {
    auto queries = selector_list(query_list);
    if (!queries || queries->empty()) return false;
    for (const std::string& query : *queries) {
        if (query_holds(query, env)) return true;
    }
    return false;
}

}  // namespace tavnor::css
