// What one call of the tokenizer returns: a token was read, the input ended, or
// the error that stops the parse. Used by the tokenizer and the page's token loop.
#pragma once

#include <cstdint>
#include <expected>

#include "dom/error.h"
#include "html/error.h"

namespace tavnor::html {

// Read like a std::expected<bool, Error>, and held in one word. The tokenizer
// returns one for every token: a std::expected of that type was built a byte at a
// time on the stack and read back as wider loads, which the processor cannot
// forward from the byte stores, a stall on every token.
class TokenRead {
  public:
    constexpr TokenRead(bool token) : bits_(token ? kToken : kEnd) {}
    template <typename E>
    constexpr TokenRead(std::unexpected<E> failure) : TokenRead(Error(failure.error())) {}

    constexpr bool has_value() const { return (bits_ & kStateMask) != kFailed; }
    constexpr explicit operator bool() const { return has_value(); }
    // Whether a token was read; only when has_value().
    constexpr bool operator*() const { return (bits_ & kStateMask) == kToken; }
    // Only when !has_value().
    // The whole word, for a TokenView that carries it (from_bits reads it back).
    constexpr std::uint32_t bits() const { return bits_; }
    static constexpr TokenRead from_bits(std::uint32_t bits) {
        TokenRead read(false);
        read.bits_ = bits;
        return read;
    }

    constexpr Error error() const {
        const auto kind = static_cast<Error::Kind>((bits_ >> 8) & 0xFF);
        const auto dom = static_cast<dom::Error>((bits_ >> 16) & 0xFF);
        return kind == Error::Kind::Dom ? Error(dom) : Error(kind);
    }

  private:
    static constexpr std::uint32_t kEnd = 0;
    static constexpr std::uint32_t kToken = 1;
    static constexpr std::uint32_t kFailed = 2;
    static constexpr std::uint32_t kStateMask = 0xFF;

    constexpr explicit TokenRead(Error error)
        : bits_(kFailed | static_cast<std::uint32_t>(error.kind()) << 8 |
                static_cast<std::uint32_t>(error.dom()) << 16) {}

    std::uint32_t bits_;
};

}  // namespace tavnor::html
