// Percent-decoding, the encode sets the parser relies on, and form encoding for searches.
#include "url/percent.h"

#include <gtest/gtest.h>

namespace tavnor::url {
namespace {

// A percent sign without two hex digits after it is copied as it stands, and decoding moves on by
// one character. In "%%41" the first sign is followed by "%4", so it stays, and "%41" then gives
// "A".
TEST(Percent, Decode) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"", ""},
        {"abc", "abc"},
        {"%41%62%2f", "Ab/"},
        {"%", "%"},
        {"%4", "%4"},
        {"%4g%zz", "%4g%zz"},
        {"100%", "100%"},
        {"%%41", "%A"},
        {"%00%ff%FF", std::string("\0\xFF\xFF", 3)},
        {"%E2%98%83", "\xE2\x98\x83"},
    };
    for (const auto& c : cases) EXPECT_EQ(percent_decode(c.in), c.out) << c.in;
}

// The sets mostly grow downwards, but Query is no superset of Fragment: it adds # and leaves the
// backtick alone. SpecialQuery adds just the apostrophe to Query. Only FormUrlencoded escapes the
// percent sign, so the others leave existing escapes intact.
TEST(Percent, EncodeSetsNest) {
    std::string out;
    // The literal is split before "az09" because a hex escape takes every hex digit that follows,
    // and "\xA9a" would swallow the letter.
    const std::string all =
        " \"#<>`?{}^/:;=@[\\]|$%&+,!'()~\x7F\x01\xC3\xA9"
        "az09-._*";
    const struct {
        EncodeSet set;
        const char* expected;
    } cases[] = {
        {EncodeSet::C0Control, " \"#<>`?{}^/:;=@[\\]|$%&+,!'()~%7F%01%C3%A9az09-._*"},
        {EncodeSet::Fragment, "%20%22#%3C%3E%60?{}^/:;=@[\\]|$%&+,!'()~%7F%01%C3%A9az09-._*"},
        {EncodeSet::Query, "%20%22%23%3C%3E`?{}^/:;=@[\\]|$%&+,!'()~%7F%01%C3%A9az09-._*"},
        {EncodeSet::SpecialQuery, "%20%22%23%3C%3E`?{}^/:;=@[\\]|$%&+,!%27()~%7F%01%C3%A9az09-._*"},
        {EncodeSet::Path, "%20%22%23%3C%3E%60%3F%7B%7D%5E/:;=@[\\]|$%&+,!'()~%7F%01%C3%A9az09-._*"},
        {EncodeSet::Userinfo,
         "%20%22%23%3C%3E%60%3F%7B%7D%5E%2F%3A%3B%3D%40%5B%5C%5D%7C$%&+,!'()~%7F%01%C3%A9az09-._*"},
        {EncodeSet::FormUrlencoded,
         "%20%22%23%3C%3E%60%3F%7B%7D%5E%2F%3A%3B%3D%40%5B%5C%5D%7C%24%25%26%2B%2C%21%27%28%29%7E%"
         "7F%01%C3%A9az09-._*"},
    };
    for (const auto& c : cases) {
        // The encoder appends, so the previous row's output must go first.
        out.clear();
        percent_encode_append(out, all, c.set);
        EXPECT_EQ(out, c.expected) << static_cast<int>(c.set);
    }
}

// The plus for a space comes from form_urlencode itself; the FormUrlencoded set alone gives %20.
TEST(Percent, FormUrlencode) {
    EXPECT_EQ(form_urlencode("a b&c=d"), "a+b%26c%3Dd");
    EXPECT_EQ(form_urlencode("\xD0\xBF\xD0\xBE\xD0\xB8\xD1\x81\xD0\xBA *"),
              "%D0%BF%D0%BE%D0%B8%D1%81%D0%BA+*");
    EXPECT_EQ(form_urlencode(""), "");
}

}  // namespace
}  // namespace tavnor::url
