// The HTML parser's front door, used by the page loader: parse() for a whole page,
// or a Parser fed in chunks. Input is validated as UTF-8 and normalised (byte-order
// mark dropped, CR LF and lone CR folded to LF, as the HTML standard's §13.2.3.5
// "Preprocessing the input stream" asks) before tree building.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "html/error.h"
#include "html/options.h"
#include "html/parse_result.h"

namespace tavnor::html {

class Parser {
  public:
    explicit Parser(const ParseOptions& options) : options_(options) {}

    // Validates and normalises one chunk. InputLimit when the total would exceed
    // the input limit (checked before anything is copied), InvalidUtf8 for a bad
    // sequence; a sequence cut at the chunk's end waits for the next chunk. After
    // any error the parser is dead and every later call fails with Failed.
    std::expected<void, Error> push(std::string_view bytes);

    // Builds the document from everything pushed. IncompleteUtf8 when the input
    // ended inside a character.
    std::expected<ParseResult, Error> finish() &&;

  private:
    // Appends valid, complete UTF-8 to the text, folding line breaks.
    void emit(std::string_view valid);
    std::expected<void, Error> fail(Error error) {
        failed_ = true;
        return std::unexpected(error);
    }

    std::string text_;
    std::vector<unsigned char> pending_;  // an incomplete sequence from the last chunk
    ParseOptions options_;
    std::size_t received_ = 0;
    bool pending_cr_ = false;
    bool at_start_ = true;
    bool failed_ = false;
};

// Parses a whole page: one push, then finish.
std::expected<ParseResult, Error> parse(std::string_view text, const ParseOptions& options);

}  // namespace tavnor::html
