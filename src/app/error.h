// The application's error value: what start-up, navigation and drawing hand back to
// main(), which prints "Error: " and the debug form, then exits with status 1.
#pragma once

#include <string>
#include <string_view>
#include <system_error>

namespace tavnor::app {

class Error {
  public:
    // A plain message shown to the user unchanged (usage texts, "icon missing", a
    // navigation message). Debug form: the text in double quotes with escapes.
    static Error message(std::string text);
    // A lower package's error enum; debug form: the variant name (e.g. Dimensions).
    static Error variant(std::string_view name);
    // An operating-system error; debug form names the code and the system's text.
    static Error os(std::error_code code);

    // What a user sees (in a status line or dialog).
    const std::string& text() const { return text_; }
    // The form main() prints after "Error: ".
    std::string debug() const;

    bool operator==(const Error&) const = default;

  private:
    enum class Kind { Message, Variant, Os };
    Error(Kind kind, std::string text, int code = 0)
        : kind_(kind), text_(std::move(text)), code_(code) {}

    Kind kind_;
    std::string text_;
    int code_;
};

// Double-quoted form with the usual escapes: \" \\ \n \r \t, other control
// characters as \u{..}; UTF-8 text stays as it is.
std::string quoted(std::string_view text);

}  // namespace tavnor::app
