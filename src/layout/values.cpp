/*
 * Turns the text of style values into px lengths, colours and four-side boxes, and answers whether
 * an element is clipped away or how it displays by default. Lengths go through length(), which
 * hands calc() and clamp() to length_sum() and clamp_function(); both call back into length() for
 * their terms. Other lengths lose their unit suffix, are parsed, scaled by to_px() and clamped.
 * Text that can't be read travels up as an empty optional, which edges() answers by keeping the
 * zero or shorthand value it already has. Nothing is remembered between calls, so they may come in
 * any order.
 */
#include "layout/values.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "layout/whitespace.h"

namespace tavnor::layout {

namespace {

// Scaling can overflow a finite number to infinity, and this brings it back into range: 1e38rem
// becomes infinite when multiplied by 16 and ends as 1000000.
float clamp_length(float px) {
    return std::clamp(px, -max_length, max_length);
}

// substr() stops at the end of a text shorter than the prefix, so such a text simply compares
// unequal.
bool starts_with(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// Trimming here lets white space stand between number and unit, as in "10 px". A number too large
// for float parses as infinity and is refused rather than clamped, so 1e39px gives nothing.
std::optional<float> finite_number(std::string_view text) {
    const std::optional<float> n = parse_number(trim(text));
    if (!n || !std::isfinite(*n)) return std::nullopt;
    return n;
}

// clamp(MIN, VALUE, MAX) with the inside already cut out.
std::optional<float> clamp_function(std::string_view inside, const LengthContext& context) {
    const std::size_t first_comma = inside.find(',');
    if (first_comma == std::string_view::npos) return std::nullopt;
    const std::size_t second_comma = inside.find(',', first_comma + 1);
    if (second_comma == std::string_view::npos) return std::nullopt;
    std::string_view third = inside.substr(second_comma + 1);
    third = third.substr(0, third.find(','));  // anything after a further comma is ignored
    const std::string_view parts[3] = {
        inside.substr(0, first_comma),
        inside.substr(first_comma + 1, second_comma - first_comma - 1), third};
    float values[3];
    for (int i = 0; i < 3; ++i) {
        // A bare sum such as "1rem + 2px" is allowed as an argument without calc(). length()
        // refuses it, because "1rem + 2" is no number, and length_sum() then gives 18.
        std::optional<float> v = length(parts[i], context);
        if (!v) v = length_sum(parts[i], context);
        if (!v) return std::nullopt;
        values[i] = *v;
    }
    // The minimum wins over the maximum when they cross, as in CSS clamp().
    return std::max(values[0], std::min(values[1], values[2]));
}

// The suffix must not be empty, since length() reads its last byte.
struct Unit {
    std::string_view suffix;
    enum Base { Rem, Px, Em, ViewportWidth, ViewportHeight, Percent } base;
};

// Tested in this order: "rem" before "em", "svh" and "dvh" before "vh".
constexpr Unit units[] = {
    {"rem", Unit::Rem},
    {"px", Unit::Px},
    {"em", Unit::Em},
    {"vw", Unit::ViewportWidth},
    {"svh", Unit::ViewportHeight},
    {"dvh", Unit::ViewportHeight},
    {"vh", Unit::ViewportHeight},
    {"%", Unit::Percent},
};

float to_px(float n, const Unit& unit, const LengthContext& context) {
    switch (unit.base) {
        case Unit::Rem:
            return n * root_font_size;
        case Unit::Px:
            return n;
        case Unit::Em:
            return n * context.em;
        // Divided last, so that 50% of 40 is exactly 20.
        case Unit::ViewportWidth:
            return n * context.viewport_width / 100;
        case Unit::ViewportHeight:
            return n * context.viewport_height / 100;
        case Unit::Percent:
            return n * context.percent_base / 100;
    }
    // Each enumerator returns above, so no entry of the table gets here.
    return 0;
}

}  // namespace

// The order of the tests matters: functions are recognised by their prefix before the
// first-character check, which would turn their letters away.
std::optional<float> length(std::string_view text, const LengthContext& context) {
    text = trim(text);
    // A single digit, most often "0", is that many px; the general path agrees.
    if (text.size() == 1 && text[0] >= '0' && text[0] <= '9') {
        return static_cast<float>(text[0] - '0');
    }
    // The size test makes the closing bracket a separate byte from the opening one and keeps size
    // - 6 from wrapping. Each term of the sum is clamped but the sum is not, so the result may
    // reach 2000000 either way.
    if (starts_with(text, "calc(") && text.size() > 5 && text.back() == ')') {
        return length_sum(text.substr(5, text.size() - 6), context);
    }
    if (starts_with(text, "clamp(") && text.size() >= 7 && text.back() == ')') {
        const std::string_view inside = text.substr(6, text.size() - 7);
        // FIXME: nested functions are not read: their commas would split the arguments.
        if (inside.find('(') == std::string_view::npos) return clamp_function(inside, context);
    }
    // Every number starts with a digit, a sign or a point (the parser's "inf" and
    // "nan" are not finite): keywords such as auto and normal stop here.
    if (text.empty()) return std::nullopt;
    const char first = text.front();
    if (!(first >= '0' && first <= '9') && first != '+' && first != '-' && first != '.') {
        return std::nullopt;
    }
    const char last = text.back();
    // The first matching suffix decides, with no second try if its number fails. "10rem" must
    // therefore meet "rem" first and give 160; "em" would leave "10r", which is no number.
    for (const Unit& unit : units) {
        // OPTIMIZATION: only suffixes ending in the text's last byte can match; the
        // order among those is kept.
        if (unit.suffix.back() != last) continue;
        if (text.size() >= unit.suffix.size() && text.ends_with(unit.suffix)) {
            const std::optional<float> n =
                finite_number(text.substr(0, text.size() - unit.suffix.size()));
            if (!n) return std::nullopt;
            return clamp_length(to_px(*n, unit, context));
        }
    }
    // No unit matched, so the whole text has to be a number, taken as px.
    const std::optional<float> n = finite_number(text);
    if (!n) return std::nullopt;
    return clamp_length(*n);
}

// The operator needs white space on both sides: "1px+2px" is one token and gives nothing. With a
// percent base of 200, "10px + 5%" is 10 + 10 = 20.
std::optional<float> length_sum(std::string_view text, const LengthContext& context) {
    Tokens tokens(text);
    const std::optional<std::string_view> a = tokens.next();
    const std::optional<std::string_view> op = tokens.next();
    const std::optional<std::string_view> b = tokens.next();
    // The fourth next() runs only when three tokens were found, and anything it returns makes the
    // sum invalid.
    if (!a || !op || !b || tokens.next()) return std::nullopt;
    if (*op != "+" && *op != "-") return std::nullopt;
    const std::optional<float> first = length(*a, context);
    const std::optional<float> second = length(*b, context);
    if (!first || !second) return std::nullopt;
    return *op == "+" ? *first + *second : *first - *second;
}

namespace {

// Capitals are not accepted; color() has lower-cased the text before it gets here.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The length check comes first because it also bounds the writes into d.
std::optional<render::Color> hex_color(std::string_view hex) {
    if (hex.size() != 3 && hex.size() != 4 && hex.size() != 6 && hex.size() != 8) {
        return std::nullopt;
    }
    int d[8];
    for (std::size_t i = 0; i < hex.size(); ++i) {
        d[i] = hex_digit(hex[i]);
        if (d[i] < 0) return std::nullopt;
    }
    const auto byte = [](int value) { return static_cast<std::uint8_t>(value); };
    switch (hex.size()) {
        case 3:
            // A single digit stands for itself doubled, and 17 times the digit does that: f is 15
            // * 17 = 255 and 8 is 136, the same as 88 in hex. Forms without alpha digits are
            // opaque.
            return render::Color{byte(d[0] * 17), byte(d[1] * 17), byte(d[2] * 17), 255};
        case 4:
            return render::Color{byte(d[0] * 17), byte(d[1] * 17), byte(d[2] * 17),
                                 byte(d[3] * 17)};
        case 6:
            return render::Color{byte(d[0] * 16 + d[1]), byte(d[2] * 16 + d[3]),
                                 byte(d[4] * 16 + d[5]), 255};
        case 8:
            return render::Color{byte(d[0] * 16 + d[1]), byte(d[2] * 16 + d[3]),
                                 byte(d[4] * 16 + d[5]), byte(d[6] * 16 + d[7])};
        default:
            return std::nullopt;
    }
}

struct NamedColor {
    std::string_view name;
    render::Color color;
};

// Names must be lower case and no longer than 16 bytes, or color() can't match them.
constexpr NamedColor named_colors[] = {
    {"red", {255, 0, 0, 255}},
    {"blue", {0, 0, 255, 255}},
    {"gray", {128, 128, 128, 255}},
    {"grey", {128, 128, 128, 255}},
    {"black", {0, 0, 0, 255}},
    {"white", {255, 255, 255, 255}},
    {"green", {0, 128, 0, 255}},
    {"transparent", {0, 0, 0, 0}},
    {"rebeccapurple", {102, 51, 153, 255}},
};

}  // namespace

std::optional<render::Color> color(std::string_view text) {
    text = trim(text);
    // Longer texts are neither a hex form nor one of the names.
    if (text.empty() || text.size() > 16) return std::nullopt;
    // Lower-casing into a fixed buffer avoids an allocation; the size check above keeps the writes
    // inside it.
    char buffer[16];
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        buffer[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    }
    const std::string_view lower(buffer, text.size());
    if (lower.front() == '#') return hex_color(lower.substr(1));
    for (const NamedColor& named : named_colors) {
        if (lower == named.name) return named.color;
    }
    return std::nullopt;
}

// An absent shorthand counts as "0". Values are spread by how many converted: "1px 2px 3px" gives
// top 1, right 2, bottom 3, left 2. Percentages on all four sides use the same percent_base.
Edges edges(const std::optional<std::string_view>& shorthand,
            const std::array<std::optional<std::string_view>, 4>& sides,
            const LengthContext& context) {
    float found[4] = {0, 0, 0, 0};
    int count = 0;
    Tokens tokens(shorthand.value_or("0"));
    while (const std::optional<std::string_view> token = tokens.next()) {
        const std::optional<float> px = length(*token, context);
        if (!px) continue;  // "auto" and other keywords drop out
        // Values after the fourth are counted but not stored, so five or more act like four.
        if (count < 4) found[count] = *px;
        ++count;
    }
    Edges result{0, 0, 0, 0};
    switch (count) {
        case 0:
            break;
        case 1:
            result = {found[0], found[0], found[0], found[0]};
            break;
        case 2:
            result = {found[0], found[1], found[0], found[1]};
            break;
        case 3:
            result = {found[0], found[1], found[2], found[1]};
            break;
        default:
            result = {found[0], found[1], found[2], found[3]};
            break;
    }
    for (int side = 0; side < 4; ++side) {
        if (!sides[side]) continue;
        // A side value that doesn't convert leaves the shorthand's value in place.
        if (const std::optional<float> px = length(*sides[side], context)) result[side] = *px;
    }
    return result;
}

Edges edges(StyleRef style, std::string_view property, const LengthContext& context) {
    // The order must match Side, since the index is used for both the lookup and the result.
    static constexpr std::string_view side_names[4] = {"-top", "-right", "-bottom", "-left"};
    std::array<std::optional<std::string_view>, 4> sides;
    std::string name(property);
    const std::size_t base = name.size();
    for (int side = 0; side < 4; ++side) {
        // Cuts off the previous side's suffix so that one string serves all four lookups.
        name.resize(base);
        name += side_names[side];
        sides[side] = style.find(name);
    }
    return edges(style.find(property), sides, context);
}

namespace {

// inside is set only when the result is true. The extra byte in the size test is for the closing
// bracket.
bool inside_of(std::string_view text, std::string_view function, std::string_view& inside) {
    if (!starts_with(text, function) || text.size() < function.size() + 1 || text.back() != ')') {
        return false;
    }
    inside = text.substr(function.size(), text.size() - function.size() - 1);
    return true;
}

// Commas and white space both separate, in any mix, and the empty pieces between them are skipped,
// so "0, 0, 0, 0" and "0 0 0 0" both count four. Only "0" and "0px" are taken as zero.
bool zero_rect_clip(std::string_view clip) {
    std::string_view inside;
    if (!inside_of(trim(clip), "rect(", inside)) return false;
    int pieces = 0;
    std::size_t pos = 0;
    while (pos <= inside.size()) {
        std::size_t end = pos;
        while (end < inside.size() && inside[end] != ',' && white_space_at(inside, end) == 0) ++end;
        const std::string_view piece = inside.substr(pos, end - pos);
        if (!piece.empty()) {
            if (piece != "0" && piece != "0px") return false;
            ++pieces;
        }
        if (end >= inside.size()) break;
        // A comma has a white-space length of 0 and is stepped over as one byte; a multi-byte
        // space is stepped over whole.
        pos = end + std::max<std::size_t>(1, white_space_at(inside, end));
    }
    return pieces == 4;
}

// Only percentages are judged, because they tell without the element's size whether opposite
// insets meet. Anything else in the brackets answers false.
bool empty_inset_clip_path(std::string_view clip_path) {
    std::string_view inside;
    if (!inside_of(trim(clip_path), "inset(", inside)) return false;
    float v[4];
    int count = 0;
    Tokens tokens(inside);
    while (const std::optional<std::string_view> token = tokens.next()) {
        if (!token->ends_with('%')) return false;
        const std::optional<float> n = parse_number(token->substr(0, token->size() - 1));
        if (!n) return false;
        if (count < 4) v[count] = *n;
        ++count;
    }
    // Values spread as in edges(), and nothing is left once top and bottom, or left and right, add
    // up to 100. For inset(60% 0% 40%), 60 + 40 = 100, so the element is hidden.
    switch (count) {
        case 1:
            return v[0] >= 50;
        case 2:
            return v[0] >= 50 || v[1] >= 50;
        case 3:
            return v[0] + v[2] >= 100 || v[1] >= 50;
        case 4:
            return v[0] + v[2] >= 100 || v[1] + v[3] >= 100;
        default:
            return false;
    }
}

}  // namespace

// A clip that doesn't hide the element still leaves clip-path to decide. Whether the element is
// positioned is not looked at here.
bool clipped_out(StyleRef style) {
    if (const std::optional<std::string_view> clip = style.get("clip")) {
        if (zero_rect_clip(*clip)) return true;
    }
    if (const std::optional<std::string_view> clip_path = style.get("clip-path")) {
        return empty_inset_clip_path(*clip_path);
    }
    return false;
}

// The comparison is exact, so names must come in lower case; a name in neither list is Inline.
Display default_display_keyword(std::string_view name) {
    static constexpr std::string_view blocks[] = {
        "p",       "ul",      "ol",         "li",         "h1",        "h2",     "h3",
        "h4",      "hr",      "nav",        "div",        "pre",       "html",   "body",
        "main",    "form",    "aside",      "table",      "header",    "footer", "figure",
        "section", "article", "blockquote", "figcaption", "#document",
    };
    static constexpr std::string_view hidden[] = {"head",  "meta",   "link",    "style",
                                                  "title", "script", "template"};
    for (std::string_view b : blocks) {
        if (name == b) return Display::Block;
    }
    for (std::string_view h : hidden) {
        if (name == h) return Display::None;
    }
    return Display::Inline;
}

// The views refer to string literals and stay valid for the whole run.
std::string_view default_display(std::string_view name) {
    switch (default_display_keyword(name)) {
        case Display::Block:
            return "block";
        case Display::None:
            return "none";
        default:
            return "inline";
    }
}

}  // namespace tavnor::layout
