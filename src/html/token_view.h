// What Tokenizer::next_view returns to the page's token loop: the three commonest
// tokens (text without references, "<name>" and "</name>") as the input bytes they
// are made of, anything else as next() returns it, read into the loop's token.
#pragma once

#include <cstdint>
#include <expected>
#include <limits>
#include <string_view>

#include "html/element_sets.h"
#include "html/token_read.h"

namespace tavnor::html {

// Two words, so that it comes back in registers: a view of up to 4 GiB, or the
// TokenRead word in place of the size.
class TokenView {
  public:
    enum class Kind : std::uint8_t {
        Read,      // what next() would have returned; a token went into the caller's
        Text,      // bytes(): the text as it stands
        StartTag,  // bytes(): the name, in lower case; no attributes, not self-closing
        EndTag,    // bytes(): the name, in lower case
    };
    // The longest view; longer tokens are read into the caller's token instead.
    static constexpr std::size_t max_bytes = std::numeric_limits<std::uint32_t>::max();

    constexpr TokenView(TokenRead read) : size_(read.bits()), kind_(Kind::Read) {}
    template <typename E>
    constexpr TokenView(std::unexpected<E> failure) : TokenView(TokenRead(failure)) {}
    constexpr TokenView(Kind kind, std::string_view bytes, ElementId element)
        : data_(bytes.data()),
          size_(static_cast<std::uint32_t>(bytes.size())),
          kind_(kind),
          element_(element) {}

    constexpr Kind kind() const { return kind_; }
    // Only for Kind::Read.
    constexpr TokenRead read() const { return TokenRead::from_bits(size_); }
    // Only for the other kinds.
    constexpr std::string_view bytes() const { return std::string_view(data_, size_); }
    constexpr ElementId element() const { return element_; }

  private:
    const char* data_ = nullptr;
    std::uint32_t size_;
    Kind kind_;
    ElementId element_ = ElementId::Other;
};

}  // namespace tavnor::html
