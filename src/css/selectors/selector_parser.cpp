// Parsing of one selector's text into compounds, combinators and specificity.
#include <algorithm>
#include <charconv>
#include <limits>

#include "css/selectors/selectors.h"
#include "css/syntax/scanner.h"
#include "css/syntax/syntax.h"
#include "css/syntax/text.h"

namespace tavnor::css {

namespace {

// Brackets nested inside one pseudo-class argument.
constexpr std::size_t argument_nesting_limit = 16;

// Unsigned addition wraps, and a wrapped sum is smaller than either operand: the maximum plus 1
// gives 0, which is below `a`, so the maximum is returned instead.
std::uint32_t saturating_add(std::uint32_t a, std::uint32_t b) {
    std::uint32_t sum = a + b;
    return sum < a ? std::numeric_limits<std::uint32_t>::max() : sum;
}

// What one simple selector adds to each counter. The universal selector adds none of these, and
// :not and :is add the weight of an argument instead.
constexpr Specificity id_weight{1, 0, 0};
constexpr Specificity class_weight{0, 1, 0};
constexpr Specificity type_weight{0, 0, 1};

bool is_hex_digit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Bytes from 0x80 up are the pieces of multi-byte UTF-8 characters, so such characters pass
// through byte by byte. The cast is needed because plain char may be signed, and those bytes would
// then compare as negative.
bool is_ident_character(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

// Decides whether a compound opens with a type name. Digits are left out, so "1a" yields an empty
// compound and fails; the backslash is let in because ident() decodes escapes.
bool is_ident_start(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_' || c == '\\' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// A decimal integer with an optional sign that fits in 64 bits.
std::optional<std::int64_t> parse_signed(std::string_view s) {
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    // Catches both empty text and a lone sign, whose remainder is empty by now.
    if (s.empty()) return std::nullopt;
    // Only one sign was removed, so a second one, as in "+-3", is refused here as a non-digit.
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    std::uint64_t magnitude = 0;
    auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), magnitude);
    // With digits only, what can still fail is a value too large for 64 unsigned bits.
    if (error != std::errc() || end != s.data() + s.size()) return std::nullopt;
    constexpr std::uint64_t most = std::numeric_limits<std::int64_t>::max();
    if (negative) {
        // The negative range reaches one further than the positive: 2^63 is allowed here but not
        // at the check for positive values below.
        if (magnitude > most + 1) return std::nullopt;
        // The smallest value is returned directly, since 2^63 has no positive signed form that
        // could be negated.
        return magnitude == most + 1 ? std::numeric_limits<std::int64_t>::min()
                                     : -static_cast<std::int64_t>(magnitude);
    }
    if (magnitude > most) return std::nullopt;
    return static_cast<std::int64_t>(magnitude);
}

// The An+B microsyntax of :nth-child() and friends.
std::expected<PseudoClass::Nth, Error> parse_nth(std::string_view argument) {
    std::string s;
    // Lower case and without white space, "2N + 1" becomes "2n+1", so the steps below need to
    // handle neither.
    for (char c : argument) {
        if (!text::is_ascii_space(c)) s += text::ascii_lower(c);
    }
    PseudoClass::Nth nth;
    // The keywords go first because "even" contains an 'n' and would otherwise be split there as
    // if "eve" were a coefficient.
    if (s == "even") {
        nth.a = 2;
        return nth;
    }
    if (s == "odd") {
        nth.a = 2;
        nth.b = 1;
        return nth;
    }
    std::size_t n = s.find('n');
    // Without an 'n' the whole text is b and a stays 0, so "3" names position 3 alone.
    if (n == std::string::npos) {
        auto b = parse_signed(s);
        if (!b) return std::unexpected(Error::Syntax);
        nth.b = *b;
        return nth;
    }
    std::string_view before = std::string_view(s).substr(0, n);
    std::string_view after = std::string_view(s).substr(n + 1);
    // A bare sign or nothing before the 'n' means a coefficient of one. "-n+3" gives a = -1 and b
    // = 3, which names positions 3, 2 and 1 for n = 0, 1 and 2.
    if (before.empty() || before == "+") {
        nth.a = 1;
    } else if (before == "-") {
        nth.a = -1;
    } else if (auto a = parse_signed(before)) {
        nth.a = *a;
    } else {
        return std::unexpected(Error::Syntax);
    }
    // Nothing after the 'n' leaves b at 0, so "2n" gives the same result as "even".
    if (!after.empty()) {
        auto b = parse_signed(after);
        if (!b) return std::unexpected(Error::Syntax);
        nth.b = *b;
    }
    return nth;
}

// Pseudo-classes that take no argument. `name` must already be in lower case; an empty result
// tells pseudo() to go on to the forms with parentheses.
std::optional<PseudoClass::Value> simple_pseudo(std::string_view name) {
    if (name == "root") return PseudoClass::Root{};
    if (name == "empty") return PseudoClass::Empty{};
    if (name == "first-child") return PseudoClass::FirstChild{};
    if (name == "last-child") return PseudoClass::LastChild{};
    if (name == "only-child") return PseudoClass::OnlyChild{};
    static constexpr std::string_view states[] = {
        "link",  "any-link",     "visited", "hover",    "active",
        "focus", "focus-within", "enabled", "disabled", "checked",
    };
    for (std::string_view state : states) {
        if (name == state) return PseudoClass::ElementState{std::string(name)};
    }
    return std::nullopt;
}

// The cursor over one selector's text.
class Cursor {
  public:
    // Only a view of the text is kept, so the text must outlive the cursor. The selectors it
    // produces own their strings and do not depend on it.
    Cursor(std::string_view text, std::size_t depth) : text_(text), depth_(depth) {}

    // Alternates compound and combinator until the text ends. A link is pushed only when another
    // compound has to follow, which keeps `links` one shorter than `compounds`: "a >" goes round
    // again, finds no compound and fails.
    std::expected<Selector, Error> selector() {
        Selector out;
        out.compounds.reserve(4);  // most selectors have one to four
        ws();
        while (true) {
            Compound compound;
            compound.reserve(2);  // and compounds one or two simple selectors
            if (auto read = this->compound(compound, out.specificity); !read) {
                return std::unexpected(read.error());
            }
            out.compounds.push_back(std::move(compound));
            if (out.compounds.size() > max_compounds) return std::unexpected(Error::NestingLimit);

            // White space is a combinator only if no other one follows it: "a b" is a descendant,
            // while in "a > b" the spaces are padding. So it is remembered until the next
            // character is known.
            bool spaced = ws();
            // Tested before the combinators so that trailing white space ends the selector and
            // does not become a descendant link.
            if (at_end()) return out;
            char c = peek();
            if (c == '>' || c == '+' || c == '~') {
                ++position_;
                ws();
                out.links.push_back(c == '>'   ? Link::Child
                                    : c == '+' ? Link::NextSibling
                                               : Link::SubsequentSibling);
            } else if (spaced) {
                out.links.push_back(Link::Descendant);
            } else {
                // Something stands directly against the compound that can neither continue it nor
                // join it to another, as the '*' in "a*".
                return std::unexpected(Error::Syntax);
            }
        }
    }

  private:
    bool at_end() const { return position_ >= text_.size(); }
    // Reads without a bounds check: callers test at_end() first.
    char peek() const { return text_[position_]; }

    bool ws() {
        std::size_t start = position_;
        while (!at_end() && text::is_ascii_space(peek())) ++position_;
        return position_ != start;
    }

    std::optional<char> bump() {
        if (at_end()) return std::nullopt;
        return text_[position_++];
    }

    // Reads a name with its escapes decoded, so `a\.b` gives "a.b" and the dot does not start a
    // class. It stops at the first character that cannot belong to a name, and a name of no
    // characters is an error.
    std::expected<std::string, Error> ident() {
        std::string out;
        while (!at_end()) {
            char c = peek();
            if (c == '\\') {
                ++position_;
                if (auto escaped = escape(out); !escaped) return std::unexpected(escaped.error());
            } else if (is_ident_character(c)) {
                // The plain characters up to the next escape or end, at once.
                std::size_t end = position_ + 1;
                while (end < text_.size() && is_ident_character(text_[end])) ++end;
                out.append(text_.substr(position_, end - position_));
                position_ = end;
            } else {
                break;
            }
        }
        if (out.empty()) return std::unexpected(Error::Syntax);
        return out;
    }

    // After a backslash: up to six hex digits name a code point (one white space
    // after them is part of the escape); any other character stands for itself.
    std::expected<void, Error> escape(std::string& out) {
        // A backslash needs a character to act on; the end of the text or a line break is not one.
        if (at_end() || peek() == '\n' || peek() == '\r') return std::unexpected(Error::Syntax);
        if (is_hex_digit(peek())) {
            char32_t code = 0;
            // Six digits at most: in `\0000411` the escape is 000041, the letter A, and the last 1
            // is an ordinary character of the name.
            for (int digits = 0; digits < 6 && !at_end() && is_hex_digit(peek()); ++digits) {
                char c = text::ascii_lower(peek());
                code = code * 16 + static_cast<char32_t>(c <= '9' ? c - '0' : c - 'a' + 10);
                ++position_;
            }
            // Zero, surrogates and values past the end of Unicode become the replacement
            // character, so append_utf8 is given only encodable code points.
            if (code == 0 || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
                code = U'\uFFFD';
            text::append_utf8(out, code);
            // Without this step the space in `\41 b` would end the name and be read as a
            // descendant combinator; with it the name is "Ab".
            if (!at_end() && text::is_ascii_space(peek())) ++position_;
            return {};
        }
        // The escaped character is copied whole, whatever its UTF-8 length.
        text::Decoded d = text::decode_utf8(text_, position_);
        out.append(text_.substr(position_, d.length));
        position_ += d.length;
        return {};
    }

    // "(" then everything up to the matching ")".
    std::expected<std::string, Error> argument() {
        // The parenthesis must follow the name directly, as no white space is skipped before it.
        if (bump() != '(') return std::unexpected(Error::Syntax);
        Scanner scanner(text_.substr(position_), argument_nesting_limit);
        auto piece = scanner.until(")");
        if (!piece) return std::unexpected(piece.error());
        if (piece->stop != ')') return std::unexpected(Error::Syntax);
        // The scanner counts from the start of the substring it was given, so its position is
        // added to the cursor's.
        position_ += scanner.position();
        return std::move(piece->text);
    }

    // Reads an optional type or '*', which can only come first, then any run of classes, ids,
    // attributes and pseudo-classes. It leaves the first character it does not know for selector()
    // to judge, and adds to the specificity of the whole selector as it goes.
    std::expected<void, Error> compound(Compound& out, Specificity& specificity) {
        if (!at_end() && peek() == '*') {
            ++position_;
            out.push_back(Simple{Simple::Universal{}});
        } else if (!at_end() && is_ident_start(peek())) {
            auto name = ident();
            if (!name) return std::unexpected(name.error());
            // Type names are folded to lower case, while class and id names below keep the case
            // they were written in.
            out.push_back(Simple{Simple::Type{text::ascii_lowercase(*name)}});
            specificity += type_weight;
        }
        while (!at_end()) {
            char c = peek();
            if (c == '.' || c == '#') {
                ++position_;
                auto name = ident();
                if (!name) return std::unexpected(name.error());
                if (c == '.') {
                    out.push_back(Simple{Simple::Class{std::move(*name)}});
                    specificity += class_weight;
                } else {
                    out.push_back(Simple{Simple::Id{std::move(*name)}});
                    specificity += id_weight;
                }
            } else if (c == '[') {
                ++position_;
                auto attribute = this->attribute();
                if (!attribute) return std::unexpected(attribute.error());
                out.push_back(Simple{std::move(*attribute)});
                specificity += class_weight;
            } else if (c == ':') {
                ++position_;
                // pseudo() adds the weight itself, because it depends on which pseudo-class is
                // read.
                auto pseudo = this->pseudo(specificity);
                if (!pseudo) return std::unexpected(pseudo.error());
                out.push_back(Simple{Simple::Pseudo{std::move(*pseudo)}});
            } else {
                break;
            }
        }
        // Reached for empty text and for a combinator with no compound after it, as in "a > > b".
        if (out.empty()) return std::unexpected(Error::Syntax);
        return {};
    }

    // Starts after the "[" and consumes the closing "]".
    std::expected<Simple::Attribute, Error> attribute() {
        Simple::Attribute out;
        ws();
        auto name = ident();
        if (!name) return std::unexpected(name.error());
        out.name = text::ascii_lowercase(*name);
        ws();
        // "[name]" alone keeps the default operator, Exists, with an empty value.
        if (bump_if(']')) return out;

        auto op = bump();
        if (!op) return std::unexpected(Error::Syntax);
        switch (*op) {
            case '=':
                out.op = AttributeOperator::Equals;
                break;
            case '~':
                out.op = AttributeOperator::Includes;
                break;
            case '|':
                out.op = AttributeOperator::DashMatch;
                break;
            case '^':
                out.op = AttributeOperator::Prefix;
                break;
            case '$':
                out.op = AttributeOperator::Suffix;
                break;
            case '*':
                out.op = AttributeOperator::Substring;
                break;
            default:
                return std::unexpected(Error::Syntax);
        }
        // '=' is complete in itself; the other operator characters must be followed by one.
        if (*op != '=' && !bump_if('=')) return std::unexpected(Error::Syntax);
        ws();

        if (!at_end() && (peek() == '"' || peek() == '\'')) {
            auto value = quoted();
            if (!value) return std::unexpected(value.error());
            out.value = std::move(*value);
        } else {
            auto value = ident();
            if (!value) return std::unexpected(value.error());
            out.value = std::move(*value);
        }
        ws();
        if (!at_end()) {
            // The flag is found only once the value has ended: "[a=b i]" has the value "b" and the
            // flag, but "[a=bi]" has the value "bi". An 's' is accepted and leaves the comparison
            // case-sensitive.
            char flag = peek();
            if (flag == 'i' || flag == 'I' || flag == 's' || flag == 'S') {
                ++position_;
                out.case_insensitive = flag == 'i' || flag == 'I';
                ws();
            }
        }
        if (!bump_if(']')) return std::unexpected(Error::Syntax);
        return out;
    }

    std::expected<std::string, Error> quoted() {
        // The caller has seen the quote, so there is a character to take. Only the same kind of
        // quote closes the string.
        char quote = *bump();
        std::string out;
        while (true) {
            auto c = bump();
            if (!c) return std::unexpected(Error::Syntax);
            if (*c == quote) return out;
            if (*c == '\\') {
                // The character after a backslash is taken here, past the comparison with the
                // quote, so an escaped quote does not end the string.
                c = bump();
                if (!c) return std::unexpected(Error::Syntax);
            }
            out += *c;
        }
    }

    std::expected<PseudoClass, Error> pseudo(Specificity& specificity) {
        if (!at_end() && peek() == ':') return std::unexpected(Error::Syntax);  // pseudo-element
        auto read = ident();
        if (!read) return std::unexpected(read.error());
        std::string name = text::ascii_lowercase(*read);

        if (auto simple = simple_pseudo(name)) {
            specificity += class_weight;
            return PseudoClass{std::move(*simple)};
        }
        if (name == "nth-child" || name == "nth-last-child" || name == "nth-of-type" ||
            name == "nth-last-of-type") {
            auto arg = argument();
            if (!arg) return std::unexpected(arg.error());
            auto nth = parse_nth(*arg);
            if (!nth) return std::unexpected(nth.error());
            // parse_nth() reads only the numbers; the name supplies the direction and the
            // counting. "nth-last-of-type" sets both flags.
            nth->from_end = name.find("last") != std::string::npos;
            nth->of_type = name.find("of-type") != std::string::npos;
            specificity += class_weight;
            return PseudoClass{*nth};
        }
        if (name == "not" || name == "is" || name == "where") {
            auto arg = argument();
            if (!arg) return std::unexpected(arg.error());
            auto parts = selector_list(*arg);
            if (!parts) return std::unexpected(parts.error());
            std::vector<Selector> selectors;
            Specificity largest;
            for (const std::string& part : *parts) {
                // Each part gets a cursor of its own, one level deeper. parse_selector_depth()
                // refuses a depth past the limit, which bounds this recursion.
                auto inner = parse_selector_depth(part, depth_ + 1);
                if (!inner) return std::unexpected(inner.error());
                // Only the most specific argument counts, not the sum: ":is(.a, #b)" adds one id
                // and no class.
                largest = std::max(largest, inner->specificity);
                selectors.push_back(std::move(*inner));
            }
            // Returns before the weight is added, so :where contributes nothing whatever its
            // arguments are.
            if (name == "where") return PseudoClass{PseudoClass::Where{std::move(selectors)}};
            specificity += largest;
            if (name == "not") return PseudoClass{PseudoClass::Not{std::move(selectors)}};
            return PseudoClass{PseudoClass::Is{std::move(selectors)}};
        }
        return std::unexpected(Error::Syntax);
    }

    bool bump_if(char c) {
        if (at_end() || peek() != c) return false;
        ++position_;
        return true;
    }

    std::string_view text_;
    std::size_t position_ = 0;
    std::size_t depth_;
};

}  // namespace

// Each counter saturates on its own and never carries into the next, so no number of classes can
// outweigh an id.
Specificity& Specificity::operator+=(const Specificity& other) {
    ids = saturating_add(ids, other.ids);
    classes = saturating_add(classes, other.classes);
    types = saturating_add(types, other.types);
    return *this;
}

// Looks at the last compound because that is the one the element itself must match. Each pass
// covers the whole compound, so an id wins over a class or type wherever it stands: "p.note#x" is
// anchored at the id "x". The name is a view into this selector and is valid only while the
// selector lives unchanged.
Anchor Selector::anchor() const {
    const Compound& last = compounds.back();
    for (const Simple& simple : last) {
        if (auto* id = std::get_if<Simple::Id>(&simple.value)) return {Anchor::Kind::Id, id->name};
    }
    for (const Simple& simple : last) {
        if (auto* c = std::get_if<Simple::Class>(&simple.value))
            return {Anchor::Kind::Class, c->name};
    }
    for (const Simple& simple : last) {
        if (auto* t = std::get_if<Simple::Type>(&simple.value))
            return {Anchor::Kind::Type, t->name};
    }
    // Nothing to index by, as for "*" or "[href]". Arguments of pseudo-classes are not searched,
    // so ":is(.a)" ends here too.
    return {};
}

// Both limits are checked before any character is read. Depth 0 is a selector outside any
// pseudo-class, and depth 16 is the last one accepted.
std::expected<Selector, Error> parse_selector_depth(std::string_view text, std::size_t depth) {
    if (text.size() > max_selector_bytes) return std::unexpected(Error::InputLimit);
    if (depth > max_selector_depth) return std::unexpected(Error::NestingLimit);
    return Cursor(text, depth).selector();
}

std::expected<std::vector<Selector>, Error> parse_selector_list(std::string_view text) {
    std::vector<Selector> out;
    auto add = [&](std::string_view part) -> std::expected<void, Error> {
        auto selector = parse_selector_depth(part, 0);
        if (!selector) return std::unexpected(selector.error());
        out.push_back(std::move(*selector));
        return {};
    };
    // Most lists have no string, comment, escape or bracket, which alone make a
    // comma part of a selector: their parts are what selector_list would give,
    // read in place instead of copied byte by byte.
    auto plain = [](char c) {
        switch (c) {
            case '"':
            case '\'':
            case '/':
            case '\\':
            case '(':
            case ')':
            case '[':
            case ']':
            case '{':
            case '}':
                return false;
            default:
                return true;
        }
    };
    if (std::all_of(text.begin(), text.end(), plain)) {
        std::size_t at = 0;
        while (true) {
            const std::size_t comma = text.find(',', at);
            const std::string_view part =
                text::trim(text.substr(at, comma == std::string_view::npos ? comma : comma - at));
            // An empty part fails the list, which covers empty text, "a,,b" and a trailing comma:
            // in "a," the second part starts at the very end of the text and is empty.
            if (part.empty()) return std::unexpected(Error::Syntax);
            if (auto added = add(part); !added) return std::unexpected(added.error());
            if (comma == std::string_view::npos) return out;
            at = comma + 1;
        }
    }
    auto parts = selector_list(text);
    if (!parts) return std::unexpected(parts.error());
    out.reserve(parts->size());
    for (const std::string& part : *parts) {
        if (auto added = add(part); !added) return std::unexpected(added.error());
    }
    return out;
}

}  // namespace tavnor::css
