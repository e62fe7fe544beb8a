/*
 * Reads text front to back through one cursor that skip() and until() share and that never moves
 * back. until() copies what it reads into a string of its own, so a Piece stays valid after the
 * scanned text is gone, while rest() is still a view of that text. After an error the cursor stays
 * where reading failed and the partial piece is lost.
 */
#include "css/syntax/scanner.h"

#include <array>

#include "css/syntax/text.h"

namespace tavnor::css {

namespace {

// Position just after the comment opening at `at` ("/*"), or the end of the text.
std::size_t comment_end(std::string_view text, std::size_t at) {
    std::size_t close = text.find("*/", at + 2);
    return close == std::string_view::npos ? text.size() : close + 2;
}

}  // namespace

void Scanner::skip() {
    while (position_ < text_.size()) {
        // compare() clamps to the text's end, so a lone trailing "/" is unequal rather than out of
        // range.
        if (text_.compare(position_, 2, "/*") == 0) {
            position_ = comment_end(text_, position_);
        } else if (std::size_t n = text::space_length_at(text_, position_)) {
            position_ += n;
        } else {
            return;
        }
    }
}

std::expected<Scanner::Piece, Error> Scanner::until(std::string_view stops) {
    Piece piece;
    std::string closers;  // expected closing brackets, innermost last
    char quote = 0;       // the open string's quote, or 0 outside strings
    const std::size_t size = text_.size();
    // Bytes that end a run of plain text: quotes, comment starts, escapes, brackets
    // and the stops. A run is copied at once instead of byte by byte.
    std::array<bool, 256> special{};
    for (unsigned char c : std::string_view("\"'/\\()[]{}")) special[c] = true;
    for (unsigned char c : stops) special[c] = true;
    while (position_ < size) {
        if (quote == 0) {
            std::size_t run = position_;
            while (run < size && !special[static_cast<unsigned char>(text_[run])]) ++run;
            piece.text.append(text_, position_, run - position_);
            position_ = run;
            if (position_ == size) break;
        }
        char c = text_[position_];
        if (quote != 0) {
            piece.text += c;
            ++position_;
            // The byte after a backslash is copied unexamined, so an escaped quote does not close
            // the string.
            if (c == '\\' && position_ < size) {
                piece.text += text_[position_++];
            } else if (c == quote) {
                quote = 0;
            }
            continue;
        }
        if (c == '/' && position_ + 1 < size && text_[position_ + 1] == '*') {
            position_ = comment_end(text_, position_);
            piece.text += ' ';
            continue;
        }
        if (c == '\\') {
            piece.text += c;
            ++position_;
            if (position_ < size) piece.text += text_[position_++];
            continue;
        }
        // Tested before the brackets below, so a bracket can itself be a stop. With stop "}", the
        // text "a{b}c}" gives "a{b}c": the first "}" closes the open "{", and only the second
        // finds no closer pending.
        if (closers.empty() && stops.find(c) != std::string_view::npos) {
            ++position_;
            piece.stop = c;
            return piece;
        }
        switch (c) {
            case '"':
            case '\'':
                quote = c;
                break;
            case '(':
            case '[':
            case '{':
                // Tested before the push, so a limit of 2 accepts "((" and refuses a third
                // bracket.
                if (closers.size() >= max_nesting_) return std::unexpected(Error::NestingLimit);
                closers += c == '(' ? ')' : c == '[' ? ']' : '}';
                break;
            case ')':
            case ']':
            case '}':
                if (closers.empty() || closers.back() != c) return std::unexpected(Error::Syntax);
                closers.pop_back();
                break;
            default:
                break;
        }
        piece.text += c;
        ++position_;
    }
    if (quote != 0 || !closers.empty()) return std::unexpected(Error::Syntax);
    return piece;
}

}  // namespace tavnor::css
