// Scanner: the bracket- and string-aware cursor that splits style text at the few
// characters that matter ({ } ; : ,). Used by the sheet parser, selector arguments,
// media query lists and var() reading.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "css/error.h"

namespace tavnor::css {

class Scanner {
  public:
    // What `until` read: the text (comments replaced by one space each) and the stop
    // character that ended it, absent when the input ran out.
    struct Piece {
        std::string text;
        std::optional<char> stop;
    };

    Scanner(std::string_view text, std::size_t max_nesting)
        : text_(text), max_nesting_(max_nesting) {}

    // Moves past Unicode white space and /* ... */ comments; an unterminated comment
    // runs to the end.
    void skip();

    // Reads up to the first of `stops` met outside strings, comments and brackets.
    // The stop is consumed but not returned in the text. A closing bracket that does
    // not match the innermost open one, or input ending inside a string or bracket,
    // is Syntax; brackets deeper than the nesting limit are NestingLimit.
    std::expected<Piece, Error> until(std::string_view stops);

    bool at_end() const { return position_ >= text_.size(); }
    std::size_t position() const { return position_; }
    // The text not read yet.
    std::string_view rest() const { return text_.substr(position_); }

  private:
    std::string_view text_;
    std::size_t position_ = 0;
    std::size_t max_nesting_;
};

}  // namespace tavnor::css
