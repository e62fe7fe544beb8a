/*
 * Turns style text into rules by splitting it twice: read_block cuts a block into statements, each
 * a prelude and perhaps a body, and declarations cuts a plain rule's body into names and values.
 * Bodies of @media and @keyframes go back through read_block one level deeper, the first adding to
 * the same target and the second to a sheet of its own. Errors travel up unchanged and end the
 * reading, whereas a malformed declaration is merely left out. selector_list and attach_media
 * stand apart from this path and work on text or a sheet the caller already has.
 */
#include "css/syntax/syntax.h"

#include "css/syntax/scanner.h"
#include "css/syntax/text.h"

namespace tavnor::css {

namespace {

// selector_list reads at most this many nested brackets, whatever the sheet allows.
constexpr std::size_t list_nesting_limit = 32;
// A <style> element's media attribute is honoured when its length is in this range.
constexpr std::size_t min_media_attribute = 1;
constexpr std::size_t max_media_attribute = 256;

// "@media" or "@keyframes" (already lower-cased) followed by white space, or "(" for
// @media: the condition or name after the keyword.
bool has_keyword(std::string_view lowered, std::string_view keyword, bool paren_allowed) {
    // A bare keyword is refused here, which also keeps the index below in range.
    if (!lowered.starts_with(keyword) || lowered.size() == keyword.size()) return false;
    char next = lowered[keyword.size()];
    return text::is_ascii_space(next) || (paren_allowed && next == '(');
}

std::size_t keyframe_rule_count(const Stylesheet& sheet) {
    std::size_t count = 0;
    for (const auto& [name, rules] : sheet.keyframes) count += rules.size();
    return count;
}

// parse_block with the number of rules held in `target.keyframes` carried along, so
// that the rule limit check after every statement stays constant-time.
std::expected<void, Error> read_block(std::string_view body, const Limits& limits,
                                      const std::vector<std::string>& media, std::size_t nesting,
                                      Stylesheet& target, std::size_t& keyframe_rules) {
    // The top level is nesting 0, so a limit of 32 admits 32 blocks inside one another and refuses
    // the next.
    if (nesting > limits.max_nesting) return std::unexpected(Error::NestingLimit);
    Scanner scanner(body, limits.max_nesting);
    while (true) {
        scanner.skip();
        if (scanner.at_end()) return {};
        auto prelude_piece = scanner.until("{;");
        if (!prelude_piece) return std::unexpected(prelude_piece.error());
        std::string_view prelude = text::trim(prelude_piece->text);

        // The statement ended at ";" or at the end of the text and has no block. At-rules such as
        // "@import x;" are recorded; anything else is dropped.
        if (prelude_piece->stop != '{') {
            if (prelude.starts_with('@')) target.at_rules.emplace_back(prelude);
            continue;
        }
        auto block = scanner.until("}");
        if (!block) return std::unexpected(block.error());
        // until() reports running out of text as a piece without a stop, not as an error, so a
        // block missing its "}" has to be caught here.
        if (block->stop != '}') return std::unexpected(Error::Syntax);

        // Eleven bytes hold "@keyframes" (10) and the character after it, which is all has_keyword
        // looks at. The condition or name is cut from the prelude itself and so keeps its case.
        std::string lowered = text::ascii_lowercase(prelude.substr(0, 11));
        if (has_keyword(lowered, "@media", true)) {
            // A copy, because the statements after this block need the outer list unchanged.
            std::vector<std::string> inner = media;
            inner.emplace_back(text::trim(prelude.substr(6)));
            auto read = read_block(block->text, limits, inner, nesting + 1, target, keyframe_rules);
            if (!read) return read;
        } else if (has_keyword(lowered, "@keyframes", false)) {
            // A separate sheet keeps the frames out of target.rules. Only its rules are used
            // afterwards.
            Stylesheet frames;
            std::size_t nested_keyframes = 0;
            auto read = read_block(block->text, limits, {}, nesting + 1, frames, nested_keyframes);
            if (!read) return read;
            auto& slot = target.keyframes[std::string(text::trim(prelude.substr(10)))];
            // Must run before the move below, while both sizes are still true. If a name held 3
            // frames and its new block has 5, a count of 3 becomes 3 - 3 + 5 = 5. The count
            // already includes the old frames, so the subtraction cannot wrap.
            keyframe_rules = keyframe_rules - slot.size() + frames.rules.size();
            slot = std::move(frames.rules);
        } else if (prelude.starts_with('@')) {
            // Only the prelude is kept; the block has been checked for balanced brackets and is
            // dropped.
            target.at_rules.emplace_back(prelude);
        } else {
            auto declared = declarations(block->text, limits);
            if (!declared) return std::unexpected(declared.error());
            target.rules.push_back(Rule{std::string(prelude), std::move(*declared), media});
        }
        // Checked after adding, so exactly max_rules rules pass. Frames count together with
        // ordinary rules, at_rules do not.
        if (target.rules.size() + keyframe_rules > limits.max_rules) {
            return std::unexpected(Error::RuleLimit);
        }
    }
}

bool is_name_character(char32_t c) {
    return c == '-' || c == '_' || text::is_unicode_alphanumeric(c);
}

bool is_valid_name(std::string_view name) {
    if (name.empty()) return false;
    for (std::size_t at = 0; at < name.size();) {
        text::Decoded d = text::decode_utf8(name, at);
        // Malformed UTF-8 decodes as U+FFFD, which is not alphanumeric, so it makes the name
        // invalid.
        if (!is_name_character(d.code_point)) return false;
        at += d.length;
    }
    return true;
}

// Cuts a trailing "!important" (any ASCII case, white space allowed after "!").
bool cut_important(std::string_view& value) {
    // The last "!" decides. "red ! important" becomes "red", while "red !importantly" stays whole.
    // The comparison is exact at the end, so the value must arrive already trimmed there.
    std::size_t bang = value.rfind('!');
    if (bang == std::string_view::npos) return false;
    if (!text::equals_ignoring_ascii_case(text::trim_start(value.substr(bang + 1)), "important")) {
        return false;
    }
    value = text::trim_end(value.substr(0, bang));
    return true;
}

}  // namespace

std::expected<Stylesheet, Error> parse(std::string_view text, const Limits& limits) {
    if (text.size() > limits.max_bytes) return std::unexpected(Error::InputLimit);
    Stylesheet sheet;
    auto read = parse_block(text, limits, {}, 0, sheet);
    if (!read) return std::unexpected(read.error());
    return sheet;
}

// On an error, target keeps the statements read before it; parse avoids this by discarding its
// sheet. Frames already in target are counted first, so the rule limit covers them too.
std::expected<void, Error> parse_block(std::string_view text, const Limits& limits,
                                       const std::vector<std::string>& media, std::size_t nesting,
                                       Stylesheet& target) {
    std::size_t keyframe_rules = keyframe_rule_count(target);
    return read_block(text, limits, media, nesting, target, keyframe_rules);
}

std::expected<std::vector<Declaration>, Error> declarations(std::string_view text,
                                                            const Limits& limits) {
    if (text.size() > limits.max_bytes) return std::unexpected(Error::InputLimit);
    std::vector<Declaration> out;
    Scanner scanner(text, limits.max_nesting);
    while (true) {
        scanner.skip();
        if (scanner.at_end()) return out;
        auto piece = scanner.until(";");
        if (!piece) return std::unexpected(piece.error());

        // A second scanner finds the first colon outside brackets and strings. Later colons stay
        // in the value, which is simply the rest: "background: url(a:b)" splits into "background"
        // and "url(a:b)".
        Scanner splitter(piece->text, limits.max_nesting);
        auto name_piece = splitter.until(":");
        if (!name_piece) return std::unexpected(name_piece.error());
        if (name_piece->stop != ':') continue;
        std::string_view name = text::trim(name_piece->text);
        if (!is_valid_name(name)) continue;

        std::string_view value = text::trim(splitter.rest());
        bool important = cut_important(value);
        bool custom = name.starts_with("--");
        // Comes after the "!important" cut, so "color: !important" is dropped as empty. A custom
        // property may be empty, and "--x:" is kept.
        if (value.empty() && !custom) continue;
        if (out.size() >= limits.max_rules) return std::unexpected(Error::RuleLimit);
        out.push_back(Declaration{custom ? std::string(name) : text::ascii_lowercase(name),
                                  std::string(value), important});
    }
}

std::expected<std::vector<std::string>, Error> selector_list(std::string_view text) {
    std::vector<std::string> parts;
    Scanner scanner(text, list_nesting_limit);
    while (true) {
        auto piece = scanner.until(",");
        if (!piece) return std::unexpected(piece.error());
        std::string_view part = text::trim(piece->text);
        // Also rejects an empty list and a trailing comma: after "a," one more, empty piece is
        // read.
        if (part.empty()) return std::unexpected(Error::Syntax);
        parts.emplace_back(part);
        if (!piece->stop) return parts;
    }
}

void attach_media(Stylesheet& sheet, std::string_view media_attribute) {
    if (media_attribute.size() < min_media_attribute ||
        media_attribute.size() > max_media_attribute) {
        return;
    }
    // Rules in sheet.keyframes are not touched.
    for (Rule& rule : sheet.rules) rule.media.emplace_back(media_attribute);
}

}  // namespace tavnor::css
