// What Tokenizer::next_view returns to the page's token loop: the commonest tokens
// (text, "<name>" and "</name>") as the bytes they are made of, anything else as
// next() returns it, read into the loop's token. OPTIMIZATION: those three are
// handed on as bytes, not read into a token first.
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
        Decoded,   // bytes(): the text with its references decoded, in the tokenizer's
                   // buffer until its next call, readable to Tokenizer::decoded_end()
        StartTag,  // bytes(): the name, in lower case; no attributes, not self-closing
        EndTag,    // bytes(): the name, in lower case
    };
    // The longest view; longer tokens are read into the caller's token instead.
    static constexpr std::size_t max_bytes = std::numeric_limits<std::uint32_t>::max();

    constexpr TokenView(TokenRead read)
        : meta_(read.bits() | std::uint64_t{static_cast<std::uint8_t>(Kind::Read)} << 32) {}
    template <typename E>
    constexpr TokenView(std::unexpected<E> failure) : TokenView(TokenRead(failure)) {}
    constexpr TokenView(Kind kind, std::string_view bytes, ElementId element)
        : data_(bytes.data()),
          meta_(bytes.size() | std::uint64_t{static_cast<std::uint8_t>(kind)} << 32 |
                std::uint64_t{static_cast<std::uint8_t>(element)} << 40) {}

    constexpr Kind kind() const { return static_cast<Kind>(meta_ >> 32 & 0xFF); }
    // Only for Kind::Read.
    constexpr TokenRead read() const {
        return TokenRead::from_bits(static_cast<std::uint32_t>(meta_));
    }
    // Only for the other kinds.
    constexpr std::string_view bytes() const {
        return std::string_view(data_, static_cast<std::uint32_t>(meta_));
    }
    constexpr ElementId element() const { return static_cast<ElementId>(meta_ >> 40 & 0xFF); }

  private:
    const char* data_ = nullptr;
    // The size or the TokenRead word, the kind and the element id, packed by
    // arithmetic: fields of a struct were put together a byte at a time.
    std::uint64_t meta_;
};

}  // namespace tavnor::html
