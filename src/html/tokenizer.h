// The HTML tokenizer: a forward scanner over the normalised page text that yields
// one token per call for the tree builder. Not the HTML standard's state machine
// (§13.2.5 "Tokenization"): fixed rules that recognise the same token shapes, with
// byte searches for speed, the standard's named character references and a bound on
// every token.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "html/diagnostics.h"
#include "html/error.h"
#include "html/references.h"
#include "html/token.h"
#include "html/token_bytes.h"
#include "html/token_read.h"
#include "html/token_view.h"

namespace tavnor::html {

class Tokenizer {
  public:
    Tokenizer(std::string_view text, std::size_t max_token_bytes, std::size_t max_attributes)
        : text_(text), max_token_bytes_(max_token_bytes), max_attributes_(max_attributes) {}

    // True when the next token was read into `token`, false at the end of the
    // input. `raw` names the element whose content is raw text, if any.
    // TokenLimit, or Dom(AttributeLimit) for a start tag with too many attributes;
    // after an error the caller stops. The caller keeps one token for the whole
    // page: a token returned by value came wrapped in an optional and an expected,
    // built and taken apart for every token. `raw` by reference: copied into the
    // call, the optional's flag was written a byte at a time and read back as a
    // whole, which stalled every token.
    TokenRead next(const std::optional<RawContext>& raw, Diagnostics& diagnostics, Token& token);

    // next() outside raw text for a loop that takes the commonest tokens without
    // building them: text and tags such as "<p>" and "</em>" come back as their
    // bytes, and `token` is left as it was; every other token is read into
    // `token`, and the view says what next() would have returned.
    TokenView next_view(Diagnostics& diagnostics, Token& token);

    // The end of the memory that may be read from the text: a loop building a
    // string from a view's bytes may copy sixteen bytes at a time up to there.
    const char* readable_end() const { return text_.data() + text_.size(); }
    // The end of the memory that may be read from a Decoded view's bytes: text
    // is always decoded into the tokenizer's buffer.
    const char* decoded_end() const { return scratch_.data() + scratch_.size(); }

    // The same, the token returned: nothing at the end of the input.
    std::expected<std::optional<Token>, Error> next(const std::optional<RawContext>& raw,
                                                    Diagnostics& diagnostics) {
        Token token;
        const TokenRead read = next(raw, diagnostics, token);
        if (!read) return std::unexpected(read.error());
        if (!*read) return std::nullopt;
        return std::optional<Token>(std::move(token));
    }

    // Byte offset of the next unread byte: where the next token starts.
    std::size_t position() const { return position_; }

  private:
    // Whether a token was read into *out_; the producers below write it there.
    using Result = TokenRead;

    template <typename Kind, typename... Parts>
    Result emit(Parts&&... parts) {
        out_->emplace<Kind>(std::forward<Parts>(parts)...);
        return true;
    }

    // The raw text from the position to `end`, which is past the position.
    Result raw_text(const RawContext& raw, std::size_t end, Diagnostics& diagnostics);
    Result comment(Diagnostics& diagnostics);
    Result doctype_token(Diagnostics& diagnostics);
    Result bogus_comment(Diagnostics& diagnostics);
    TokenView tag(Diagnostics& diagnostics);
    // The rest of a tag whose name starts at `name_start` and was scanned up to
    // `at`: anything but a lower-case name closed at once.
    Result tag_with_attributes(std::size_t open, bool end_tag, std::size_t name_start,
                               std::size_t at, Diagnostics& diagnostics);
    // The StartTag in *out_ for a start tag read with its attributes: the one
    // already there, its attribute list emptied with its block kept, or a new one.
    StartTag& reused_start_tag();
    TokenView character_data(Diagnostics& diagnostics);
    // The run from the position, whose first '&' is at `stop`.
    TokenView character_data_with_references(std::size_t stop, Diagnostics& diagnostics);
    // A view of these input bytes, or for more than a view holds, the token built
    // from them in *out_.
    TokenView viewed(TokenView::Kind kind, std::string_view bytes, ElementId element) {
        if (bytes.size() <= TokenView::max_bytes) [[likely]] {
            return TokenView(kind, bytes, element);
        }
        return built(kind, bytes, element);
    }
    TokenView built(TokenView::Kind kind, std::string_view bytes, ElementId element);
    // Where a "</name" that ends the raw text of `raw` starts (the end if none).
    std::size_t raw_text_end(const RawContext& raw) const;
    bool too_big(std::size_t bytes) const { return bytes > max_token_bytes_; }
    // Bytes on their way into a token: a part of the input, or what decoding
    // returned (the input or scratch_).
    TokenBytes input_bytes(std::string_view bytes) const {
        return TokenBytes{bytes, text_.data() + text_.size()};
    }
    // Bytes that decoding returned (a part of the input, or of the buffer it
    // decodes into), with the end of the memory readable from them.
    TokenBytes decoded_bytes(std::string_view bytes) const;

    std::string_view text_;
    std::size_t position_ = 0;
    std::size_t max_token_bytes_;
    std::size_t max_attributes_;
    // Where references are decoded, kept from one token to the next.
    std::string scratch_;
    Token* out_ = nullptr;  // the caller's token, for the call under way
};

// The doctype whose text between "<!doctype" and ">" is `text`; reports go to the
// `offset` of its '<'.
Doctype doctype(std::string_view text, Diagnostics& diagnostics, std::size_t offset);

// A quoted identifier at the start of `text`: its value and the trimmed rest after
// the closing quote; nothing without an opening or a closing quote.
std::optional<std::pair<std::string, std::string_view>> quoted(std::string_view text);

}  // namespace tavnor::html
