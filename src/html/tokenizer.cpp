#include "html/tokenizer.h"

#include <cstring>
#include <functional>

#include "base/compiler.h"
#include "html/ascii.h"
#include "html/byte_search.h"
#include "html/token_bytes.h"

namespace tavnor::html {
namespace {

constexpr std::size_t npos = std::string_view::npos;

// Index of the first `byte` at or after `from`, or npos. memchr is vectorised in
// the C library, which is where the scanner spends most of its time.
std::size_t find_byte(std::string_view text, char byte, std::size_t from) {
    if (from >= text.size()) return npos;
    const void* hit = std::memchr(text.data() + from, byte, text.size() - from);
    return hit ? static_cast<const char*>(hit) - text.data() : npos;
}

bool starts_with_at(std::string_view text, std::size_t at, std::string_view prefix) {
    return at <= text.size() && text.substr(at).starts_with(prefix);
}

// At `at`: '<' + optional '/' + `name` in any ASCII case, then a tag-name end or
// the end of the input.
bool tag_opening_at(std::string_view text, std::size_t at, bool end_tag, std::string_view name) {
    std::size_t i = at + 1;
    if (end_tag) {
        if (i >= text.size() || text[i] != '/') return false;
        ++i;
    }
    if (text.size() - std::min(i, text.size()) < name.size()) return false;
    if (!ascii::iequals(text.substr(i, name.size()), name)) return false;
    i += name.size();
    return i == text.size() || ascii::is(text[i], ascii::kTagNameEnd);
}

std::size_t doctype_weight(const Doctype& d) {
    return d.name.size() + (d.public_id ? d.public_id->size() : 0) +
           (d.system_id ? d.system_id->size() : 0);
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && ascii::is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && ascii::is_space(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

TokenRead Tokenizer::next(const std::optional<RawContext>& raw, Diagnostics& diagnostics,
                          Token& token) {
    if (raw) {
        if (position_ >= text_.size()) return false;
        out_ = &token;
        if (max_token_bytes_ == 0) return std::unexpected(Error::Kind::TokenLimit);
        std::size_t end = raw->name == "plaintext" ? text_.size() : raw_text_end(*raw);
        // When the closing tag is right here, it is read below as ordinary content.
        if (end != position_) return raw_text(*raw, end, diagnostics);
    }
    const TokenView view = next_view(diagnostics, token);
    switch (view.kind()) {
        case TokenView::Kind::Read:
            return view.read();
        case TokenView::Kind::Text:
            token.emplace<Text>(input_bytes(view.bytes()));
            return true;
        case TokenView::Kind::Decoded:
            token.emplace<Text>(decoded_bytes(view.bytes()));
            return true;
        case TokenView::Kind::StartTag:
            token.emplace<StartTag>(input_bytes(view.bytes()), dom::Attributes(), false,
                                    view.element());
            return true;
        case TokenView::Kind::EndTag:
            token.emplace<EndTag>(input_bytes(view.bytes()), view.element());
            return true;
    }
    return false;
}

TokenView Tokenizer::next_view(Diagnostics& diagnostics, Token& token) {
    if (position_ >= text_.size()) return TokenRead(false);
    out_ = &token;
    if (max_token_bytes_ == 0) return TokenRead(std::unexpected(Error::Kind::TokenLimit));
    // Each producer builds its token in place in the caller's (no intermediate
    // moves of the large token variant) and checks the token's final weight itself.
    const char* at = text_.data() + position_;
    const std::size_t left = text_.size() - position_;
    if (at[0] != '<') return character_data(diagnostics);
    if (left >= 2 && (at[1] == '!' || at[1] == '?')) {
        if (left >= 4 && at[1] == '!' && at[2] == '-' && at[3] == '-') return comment(diagnostics);
        if (left >= 9 && ascii::iequals(std::string_view(at, 9), "<!doctype")) {
            return doctype_token(diagnostics);
        }
        return bogus_comment(diagnostics);
    }
    if (left >= 3 && at[1] == '/' && at[2] == '>') return bogus_comment(diagnostics);
    return tag(diagnostics);
}

TAVNOR_NOINLINE TokenView Tokenizer::built(TokenView::Kind kind, std::string_view bytes,
                                           ElementId element) {
    switch (kind) {
        case TokenView::Kind::StartTag:
            return emit<StartTag>(input_bytes(bytes), dom::Attributes(), false, element);
        case TokenView::Kind::EndTag:
            return emit<EndTag>(input_bytes(bytes), element);
        case TokenView::Kind::Decoded:
            return emit<Text>(decoded_bytes(bytes));
        default:
            return emit<Text>(input_bytes(bytes));
    }
}

std::size_t Tokenizer::raw_text_end(const RawContext& raw) const {
    const bool script = raw.name == "script";
    bool escaped = false;
    bool double_escaped = false;
    // The next '<' and '-' at or after the scan point, found once and reused, so
    // that a long run of one byte never makes the search for the other quadratic.
    std::size_t next_open = find_byte(text_, '<', position_);
    std::size_t next_dash = script ? find_byte(text_, '-', position_) : npos;
    std::size_t at = position_;
    // Text longer than the token limit fails anyway: a closing tag further on than
    // that need not be found, so report the text as running past the limit.
    const std::size_t give_up = position_ + std::min(max_token_bytes_, text_.size() - position_);
    for (;;) {
        if (next_open != npos && next_open < at) next_open = find_byte(text_, '<', at);
        if (escaped && next_dash != npos && next_dash < at) next_dash = find_byte(text_, '-', at);
        std::size_t k = escaped ? std::min(next_open, next_dash) : next_open;
        if (k == npos) return text_.size();
        if (k > give_up) return std::min(text_.size(), give_up + 1);
        if (text_[k] == '-') {
            if (starts_with_at(text_, k, "-->")) {
                escaped = false;
                double_escaped = false;
                at = k + 3;
            } else {
                at = k + 1;
            }
            continue;
        }
        if (tag_opening_at(text_, k, true, raw.name)) {
            if (!double_escaped) return k;
            double_escaped = false;
            at = k + 2;
            continue;
        }
        if (script && starts_with_at(text_, k, "<!--")) {
            escaped = true;
            at = k + 2;  // the dashes may also close it: "<!-->"
            continue;
        }
        if (script && escaped && tag_opening_at(text_, k, false, "script")) {
            double_escaped = true;
            at = k + 7;
            continue;
        }
        at = k + 1;
    }
}

Tokenizer::Result Tokenizer::raw_text(const RawContext& raw, std::size_t end,
                                      Diagnostics& diagnostics) {
    std::size_t start = position_;
    std::string_view run = text_.substr(start, end - start);
    if (too_big(run.size())) return std::unexpected(Error::Kind::TokenLimit);
    std::string data;
    if (raw.decode_references) {
        auto decoded =
            references(run, ReferenceContext::Text, diagnostics, start, max_token_bytes_);
        if (!decoded) return std::unexpected(decoded.error());
        data = ascii::without_nul(*decoded);
    } else {
        data = ascii::without_nul(run);
    }
    if (too_big(data.size())) return std::unexpected(Error::Kind::TokenLimit);
    position_ = end;
    return emit<Text>(std::move(data));
}

TokenBytes Tokenizer::decoded_bytes(std::string_view bytes) const {
    // Decoding returns either a part of the input or a view of scratch_.
    if (bytes.empty()) return TokenBytes{bytes, bytes.data()};
    const bool in_text = !std::less<const char*>()(bytes.data(), text_.data()) &&
                         !std::less<const char*>()(text_.data() + text_.size(), bytes.data());
    return in_text ? input_bytes(bytes) : TokenBytes{bytes, scratch_.data() + scratch_.size()};
}

// OPTIMIZATION: in line in next_view, which then needs no frame of its own for a
// text run; runs with references are decoded out of line.
TAVNOR_ALWAYS_INLINE inline TokenView Tokenizer::character_data(Diagnostics& diagnostics) {
    std::size_t start = position_;
    // Most runs hold no reference: when the run ends before any '&', it is the
    // token as it stands, which is what references() would return for it.
    const std::size_t stop = find_either(text_, '<', '&', start);
    if (stop == npos || text_[stop] == '<') {
        const std::size_t end = stop == npos ? text_.size() : stop;
        if (too_big(end - start)) return std::unexpected(Error::Kind::TokenLimit);
        position_ = end;
        return viewed(TokenView::Kind::Text, text_.substr(start, end - start), ElementId::Other);
    }
    return character_data_with_references(stop, diagnostics);
}

TAVNOR_NOINLINE TokenView Tokenizer::character_data_with_references(std::size_t stop,
                                                                    Diagnostics& diagnostics) {
    const std::size_t start = position_;
    std::size_t end = find_byte(text_, '<', stop);
    if (end == npos) end = text_.size();
    std::string_view run = text_.substr(start, end - start);
    if (too_big(run.size())) return std::unexpected(Error::Kind::TokenLimit);
    // The decoding keeps its output within the token limit.
    auto decoded =
        decode_references(run, stop - start, text_.data() + text_.size(), ReferenceContext::Text,
                          diagnostics, start, max_token_bytes_, scratch_);
    if (!decoded) return std::unexpected(decoded.error());
    position_ = end;
    return viewed(TokenView::Kind::Decoded, *decoded, ElementId::Other);
}

Tokenizer::Result Tokenizer::comment(Diagnostics& diagnostics) {
    const std::size_t open = position_;
    // "<!-->" and "<!--->" end the comment at once, empty, as the HTML standard's
    // comment start and comment start dash states do. Searching on for a "-->"
    // instead would swallow the page up to the next comment's end.
    const std::size_t abrupt = starts_with_at(text_, open + 4, ">")    ? 5
                               : starts_with_at(text_, open + 4, "->") ? 6
                                                                       : 0;
    if (abrupt != 0) {
        if (too_big(abrupt)) return std::unexpected(Error::Kind::TokenLimit);
        diagnostics.add(open, "abrupt-closing-of-empty-comment");
        position_ = open + abrupt;
        return emit<Comment>(std::string());
    }
    // The earliest "-->" or "--!>" after the opening; both start with "--". A
    // terminator ending past the token limit fails anyway, so the search stops
    // there instead of running on through a huge input.
    const std::size_t limit = open + std::min(max_token_bytes_, text_.size() - open);
    const std::string_view searched = text_.substr(0, limit);
    std::size_t data_end = text_.size();
    std::size_t after = text_.size();
    for (std::size_t at = open + 4;; ++at) {
        at = searched.find("--", at);
        if (at == npos) break;
        if (starts_with_at(searched, at + 2, ">")) {
            data_end = at;
            after = at + 3;
            break;
        }
        if (starts_with_at(searched, at + 2, "!>")) {
            data_end = at;
            after = at + 4;
            break;
        }
    }
    if (data_end == text_.size() && limit < text_.size()) {
        return std::unexpected(Error::Kind::TokenLimit);  // no terminator within the limit
    }
    if (too_big(after - open)) return std::unexpected(Error::Kind::TokenLimit);
    if (data_end == text_.size()) diagnostics.add(open, "eof-in-comment");
    std::string data = ascii::without_nul(text_.substr(open + 4, data_end - (open + 4)));
    if (too_big(data.size())) return std::unexpected(Error::Kind::TokenLimit);
    position_ = after;
    return emit<Comment>(std::move(data));
}

Tokenizer::Result Tokenizer::doctype_token(Diagnostics& diagnostics) {
    const std::size_t open = position_;
    std::size_t close = find_byte(text_, '>', open);
    if (close == npos) close = text_.size();
    if (too_big(close - open)) return std::unexpected(Error::Kind::TokenLimit);
    Doctype record = doctype(text_.substr(open + 9, close - (open + 9)), diagnostics, open);
    if (too_big(doctype_weight(record))) return std::unexpected(Error::Kind::TokenLimit);
    position_ = std::min(close + 1, text_.size());
    return emit<Doctype>(std::move(record));
}

Tokenizer::Result Tokenizer::bogus_comment(Diagnostics& diagnostics) {
    const std::size_t open = position_;
    std::size_t close = find_byte(text_, '>', open + 2);
    if (close == npos) close = text_.size();
    if (too_big(close - open)) return std::unexpected(Error::Kind::TokenLimit);
    diagnostics.add(open, "incorrectly-opened-comment");
    std::size_t data_start = std::min(open + 2, close);
    std::string data = ascii::without_nul(text_.substr(data_start, close - data_start));
    if (too_big(data.size())) return std::unexpected(Error::Kind::TokenLimit);
    position_ = std::min(close + 1, text_.size());
    return emit<Comment>(std::move(data));
}

// OPTIMIZATION: in line in next_view, as character_data is.
TAVNOR_ALWAYS_INLINE inline TokenView Tokenizer::tag(Diagnostics& diagnostics) {
    const std::size_t open = position_;
    const std::size_t n = text_.size();
    const bool end_tag = open + 1 < n && text_[open + 1] == '/';
    std::size_t i = open + (end_tag ? 2 : 1);
    if (i >= n || !ascii::is_alpha(text_[i])) {
        position_ = open + 1;
        return viewed(TokenView::Kind::Text, text_.substr(open, 1), ElementId::Other);
    }
    const std::size_t name_start = i;
    // Names are mostly in lower case already: one pass finds their end and that
    // they can be copied as they stand.
    while (i < n && !ascii::tag_name_stops[static_cast<unsigned char>(text_[i])]) ++i;
    // Most tags are such a name closed at once ("<p>", "</em>"): no attributes,
    // nothing to report, and within the limit the whole tag is the largest weight.
    if (i < n && text_[i] == '>' && !too_big(i + 1 - open)) {
        position_ = i + 1;
        const std::string_view written = text_.substr(name_start, i - name_start);
        const ElementId element = element_id(written, text_.data() + text_.size());
        return viewed(end_tag ? TokenView::Kind::EndTag : TokenView::Kind::StartTag, written,
                      element);
    }
    return tag_with_attributes(open, end_tag, name_start, i, diagnostics);
}

Tokenizer::Result Tokenizer::tag_with_attributes(std::size_t open, bool end_tag,
                                                 std::size_t name_start, std::size_t i,
                                                 Diagnostics& diagnostics) {
    const std::size_t n = text_.size();
    auto consumed_too_much = [&] { return too_big(i - open); };

    const bool plain_name = i == n || ascii::is(text_[i], ascii::kTagNameEnd);
    while (i < n && !ascii::is(text_[i], ascii::kTagNameEnd)) ++i;
    const std::string_view written_name = text_.substr(name_start, i - name_start);
    // A plain name is copied only once it goes into the token (see TokenBytes);
    // ascii::name rewrites the others.
    std::string rewritten_name = plain_name ? std::string() : ascii::name(written_name);
    const std::size_t name_size = plain_name ? written_name.size() : rewritten_name.size();
    if (consumed_too_much()) return std::unexpected(Error::Kind::TokenLimit);

    // A start tag's pairs are read straight into the caller's token, into the list
    // the last start tag left there: the document copies or moves the pairs out
    // and leaves that list empty with its block, so most tags allocate none. An
    // end tag's attributes are read and dropped.
    dom::Attributes dropped;
    dom::Attributes& attributes = end_tag ? dropped : reused_start_tag().attributes;
    std::size_t weight = name_size;  // name plus every kept attribute's name and value
    bool self_closing = false;
    bool had_attributes = false;
    for (;;) {
        if (consumed_too_much()) return std::unexpected(Error::Kind::TokenLimit);
        while (i < n && ascii::is_space(text_[i])) ++i;
        if (i >= n) {
            diagnostics.add(open, "eof-in-tag");
            position_ = n;
            return false;
        }
        char c = text_[i];
        if (c == '/') {
            if (i + 1 < n && text_[i + 1] == '>') {
                self_closing = true;
                i += 2;
                break;
            }
            diagnostics.add(i + 1, "unexpected-solidus-in-tag");
            ++i;
            continue;
        }
        if (c == '>') {
            ++i;
            break;
        }
        if (c == '=') {
            ++i;
            continue;
        }

        std::size_t attribute_start = i;
        while (i < n && !ascii::is(text_[i], ascii::kAttributeNameEnd)) ++i;
        const std::string_view written_attribute =
            text_.substr(attribute_start, i - attribute_start);
        const bool plain_attribute = ascii::is_plain_name(written_attribute);
        std::string rewritten_attribute =
            plain_attribute ? std::string() : ascii::name(written_attribute);
        const std::string_view attribute =
            plain_attribute ? written_attribute : std::string_view(rewritten_attribute);
        had_attributes = true;
        bool keep = !end_tag;
        // Nothing is added to the list before the value is read, so the place
        // found here is where the attribute goes.
        const dom::Attributes::Position where =
            keep ? attributes.position(attribute) : dom::Attributes::Position{};
        if (keep && where.present) {
            diagnostics.add(attribute_start, "duplicate-attribute");
            keep = false;
        } else if (keep && attributes.size() >= max_attributes_) {
            return std::unexpected(Error(dom::Error::AttributeLimit));
        }

        while (i < n && ascii::is_space(text_[i])) ++i;
        std::string_view value;
        if (i < n && text_[i] == '=') {
            ++i;
            while (i < n && ascii::is_space(text_[i])) ++i;
            std::size_t value_start = i;
            std::size_t value_end = i;
            if (i < n && (text_[i] == '"' || text_[i] == '\'')) {
                value_start = i + 1;
                value_end = find_byte(text_, text_[i], value_start);
                if (value_end == npos) value_end = n;
                i = std::min(value_end + 1, n);
            } else {
                while (i < n && !ascii::is(text_[i], ascii::kUnquotedValueEnd)) ++i;
                value_end = i;
            }
            if (consumed_too_much()) return std::unexpected(Error::Kind::TokenLimit);
            auto decoded = decode_references(
                text_.substr(value_start, value_end - value_start), 0, text_.data() + text_.size(),
                ReferenceContext::Attribute, diagnostics, value_start, max_token_bytes_, scratch_);
            if (!decoded) return std::unexpected(decoded.error());
            value = *decoded;
        }
        if (keep) {
            weight += attribute.size() + value.size();
            if (plain_attribute) {
                attributes.insert_at(where, input_bytes(attribute), decoded_bytes(value));
            } else {
                attributes.insert_at(where, std::move(rewritten_attribute), decoded_bytes(value));
            }
        }
    }
    if (consumed_too_much()) return std::unexpected(Error::Kind::TokenLimit);
    const ElementId element = plain_name ? element_id(written_name, text_.data() + text_.size())
                                         : element_id(rewritten_name);
    if (end_tag) {
        if (too_big(name_size)) return std::unexpected(Error::Kind::TokenLimit);
        if (had_attributes || self_closing) diagnostics.add(open, "end-tag-with-attributes");
        position_ = i;
        if (plain_name) return emit<EndTag>(input_bytes(written_name), element);
        return emit<EndTag>(std::move(rewritten_name), element);
    }
    if (too_big(weight)) return std::unexpected(Error::Kind::TokenLimit);
    position_ = i;
    StartTag& tag = std::get<StartTag>(*out_);
    if (plain_name) {
        tag.name.assign(written_name);
    } else {
        tag.name = std::move(rewritten_name);
    }
    tag.self_closing = self_closing;
    tag.element = element;
    return true;
}

StartTag& Tokenizer::reused_start_tag() {
    StartTag* tag = std::get_if<StartTag>(out_);
    if (tag == nullptr) return out_->emplace<StartTag>();
    // Pairs the builder left in the list (a tag it dropped, or merged by copying)
    // go, and the block with them: rare, and Attributes empties only that way.
    if (!tag->attributes.empty()) tag->attributes = dom::Attributes();
    return *tag;
}

std::optional<std::pair<std::string, std::string_view>> quoted(std::string_view text) {
    if (text.empty() || (text[0] != '"' && text[0] != '\'')) return std::nullopt;
    std::size_t close = text.find(text[0], 1);
    if (close == npos) return std::nullopt;
    return std::pair{ascii::without_nul(text.substr(1, close - 1)), trim(text.substr(close + 1))};
}

Doctype doctype(std::string_view text, Diagnostics& diagnostics, std::size_t offset) {
    Doctype record;
    auto report = [&](std::string_view code) {
        diagnostics.add(offset, code);
        record.force_quirks = true;
    };
    std::string_view rest = text;
    while (!rest.empty() && ascii::is_space(rest.front())) rest.remove_prefix(1);
    std::size_t name_end = 0;
    while (name_end < rest.size() && !ascii::is_space(rest[name_end])) ++name_end;
    record.name = ascii::name(rest.substr(0, name_end));
    // ascii::name also turns NUL into U+FFFD, as the standard does for doctype names.
    rest = trim(rest.substr(name_end));
    if (record.name.empty()) {
        report("missing-doctype-name");
        return record;
    }
    if (rest.empty()) return record;

    const bool is_public = rest.size() >= 6 && ascii::iequals(rest.substr(0, 6), "public");
    const bool is_system = rest.size() >= 6 && ascii::iequals(rest.substr(0, 6), "system");
    if (!is_public && !is_system) {
        report("invalid-character-sequence-after-doctype-name");
        return record;
    }
    rest = trim(rest.substr(6));
    auto first = quoted(rest);
    if (!first) {
        report("invalid-doctype");
        return record;
    }
    rest = first->second;
    if (is_system) {
        record.system_id = std::move(first->first);
    } else {
        record.public_id = std::move(first->first);
        if (!rest.empty()) {
            auto second = quoted(rest);
            if (!second) {
                report("invalid-doctype");
                return record;
            }
            record.system_id = std::move(second->first);
            rest = second->second;
        }
    }
    if (!rest.empty()) report("invalid-doctype");
    return record;
}

}  // namespace tavnor::html
