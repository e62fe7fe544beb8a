// Diagnostics: the collector of markup parse errors, filled by the tokenizer and the
// tree builder. Parse errors never fail a parse; past the cap they are only counted
// as truncated.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace tavnor::html {

struct ParseError {
    std::string_view code;  // one of the fixed codes, e.g. "eof-in-tag" (static storage)
    std::size_t offset;     // byte offset in the normalised text where the construct starts

    friend bool operator==(const ParseError&, const ParseError&) = default;
};

class Diagnostics {
  public:
    explicit Diagnostics(std::size_t cap) : cap_(cap) {}

    // Records the error while fewer than `cap` are held; otherwise marks truncation.
    void add(std::size_t offset, std::string_view code) {
        if (errors_.size() < cap_) {
            errors_.push_back(ParseError{code, offset});
        } else {
            truncated_ = true;
        }
    }

    const std::vector<ParseError>& errors() const { return errors_; }
    std::vector<ParseError> take_errors() { return std::move(errors_); }
    bool truncated() const { return truncated_; }

  private:
    std::vector<ParseError> errors_;
    std::size_t cap_;
    bool truncated_ = false;
};

}  // namespace tavnor::html
