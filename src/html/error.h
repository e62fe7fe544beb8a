// The HTML parser's error: every failure of parse, Parser::push or Parser::finish.
// Markup mistakes are not errors; they are diagnostics (see diagnostics.h).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "dom/error.h"

namespace tavnor::html {

class Error {
  public:
    enum class Kind : std::uint8_t {
        Dom,             // a document operation failed; dom() says which
        InputLimit,      // more bytes pushed than the input limit allows
        TokenLimit,      // one token is larger than the token limit
        InvalidUtf8,     // the input is not UTF-8
        IncompleteUtf8,  // the input ends inside a UTF-8 sequence
        Failed,          // the parser was used after an earlier failure
        InvalidContext,  // reserved: fragment parsing with a context element
    };

    constexpr Error(Kind kind) : kind_(kind) {}
    constexpr Error(dom::Error dom) : kind_(Kind::Dom), dom_(dom) {}

    constexpr Kind kind() const { return kind_; }
    // The wrapped document error; meaningful only for Kind::Dom.
    constexpr dom::Error dom() const { return dom_; }

    friend constexpr bool operator==(const Error& a, const Error& b) {
        return a.kind_ == b.kind_ && (a.kind_ != Kind::Dom || a.dom_ == b.dom_);
    }

  private:
    Kind kind_;
    dom::Error dom_ = dom::Error::InvalidId;
};

// The display text: the variant name, with the document error in parentheses for
// Dom, as in "Dom(NodeLimit)".
std::string to_string(const Error& error);
std::ostream& operator<<(std::ostream& out, const Error& error);

}  // namespace tavnor::html
