// Data-URL bodies: percent-decoding, strict base64 with canonical padding, and the
// forgiving-base64 variant.
#include "url/data_url.h"

#include <gtest/gtest.h>

#include "url/base64.h"

namespace tavnor::url {
namespace {

TEST(DataUrl, DecodesBodies) {
    const struct {
        const char* href;
        const char* media_type;
        // A std::string because a body may hold a zero byte: the "%FF%00%zz" case expects the five
        // bytes FF 00 25 7A 7A, which a C string would cut after the first. "%zz" is not a valid
        // escape and stays as it is.
        std::string bytes;
    } cases[] = {
        {"data:text/plain,hello%20world", "text/plain", "hello world"},
        {"data:,", "", ""},
        {"data:image/svg+xml,%3Csvg%3E%3C/svg%3E", "image/svg+xml", "<svg></svg>"},
        // A "?" in the body is part of it, although the parser reads it as a query.
        {"data:image/svg+xml,<?xml version='1.0'?><svg/>", "image/svg+xml",
         "<?xml version='1.0'?><svg/>"},
        {"data:image/png;base64,iVBORw0KGgo=", "image/png", "\x89PNG\r\n\x1a\n"},
        {"data:text/plain;base64,aGk=#fragment", "text/plain", "hi"},
        {"data:;base64,YQ==", "", "a"},
        {"data:text/plain;base64,YWJj", "text/plain", "abc"},
        {"data:text/plain;base64,%59%51%3D%3D", "text/plain", "a"},
        {"data:a,b,c", "a", "b,c"},
        {"data:x,%FF%00%zz", "x", std::string("\xFF\x00%zz", 5)},
        // Only the exact ";base64" suffix selects base64.
        {"data:text/plain;BASE64,YQ==", "text/plain;BASE64", "YQ=="},
        {"data:text/plain;base64;x,YQ==", "text/plain;base64;x", "YQ=="},
    };
    for (const auto& c : cases) {
        const auto url = parse(c.href);
        ASSERT_TRUE(url) << c.href;
        // Percent-decoding comes before base64: "%59%51%3D%3D" turns into "YQ==" and then into
        // "a". The first comma ends the media type, so later ones belong to the body, and a
        // fragment is left out.
        const auto body = decode_data_url(*url);
        ASSERT_TRUE(body) << c.href << ": " << message(body.error());
        EXPECT_EQ(body->media_type, c.media_type) << c.href;
        EXPECT_EQ(body->bytes, c.bytes) << c.href;
    }
}

TEST(DataUrl, Refusals) {
    const struct {
        const char* href;
        Error error;
    } cases[] = {
        {"data:text/plain", Error::MissingDataComma},
        {"https://example.com/a,b", Error::NotDataUrl},
        {"data:image/png;base64,YQ", Error::InvalidBase64},     // padding missing
        {"data:image/png;base64,YR==", Error::InvalidBase64},   // non-zero unused bits
        {"data:image/png;base64,YQ===", Error::InvalidBase64},  // padding too long
        {"data:image/png;base64,Y Q==", Error::InvalidBase64},  // white space
        {"data:image/png;base64,YQ==YQ==", Error::InvalidBase64},
        {"data:image/png;base64,YQ-_", Error::InvalidBase64},  // URL-safe alphabet
    };
    // Each URL must parse, so that the refusal checked below comes from decode_data_url and not
    // from the parser.
    for (const auto& c : cases) {
        const auto url = parse(c.href);
        ASSERT_TRUE(url) << c.href;
        const auto body = decode_data_url(*url);
        ASSERT_FALSE(body) << c.href << " decoded to " << body->bytes;
        EXPECT_EQ(body.error(), c.error) << c.href;
    }
}

TEST(Base64, StrictAndForgivingDiffer) {
    const struct {
        const char* text;
        // nullopt in either column means that the decoder must refuse the text.
        std::optional<std::string> strict;
        std::optional<std::string> forgiving;
    } cases[] = {
        {"", "", ""},
        {"YWJj", "abc", "abc"},
        {"YWI=", "ab", "ab"},
        {"YWI", std::nullopt, "ab"},
        {"YQ", std::nullopt, "a"},
        {" Y W\tI=\n", std::nullopt, "ab"},
        {"YR==", std::nullopt, "a"},
        {"Y", std::nullopt, std::nullopt},
        {"YQ=", std::nullopt, std::nullopt},
        {"YQ===", std::nullopt, std::nullopt},
        {"=YQ=", std::nullopt, std::nullopt},
        {"YQ==YQ==", std::nullopt, std::nullopt},
        {"ab\xC3\xA9", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto strict = decode_base64(c.text);
        const auto forgiving = forgiving_base64_decode(c.text);
        // Turns each result into a plain optional, so the comparison covers the bytes or the fact
        // of a refusal, but not which error was given.
        EXPECT_EQ(strict ? std::optional(*strict) : std::nullopt, c.strict) << '"' << c.text << '"';
        EXPECT_EQ(forgiving ? std::optional(*forgiving) : std::nullopt, c.forgiving)
            << '"' << c.text << '"';
    }
}

}  // namespace
}  // namespace tavnor::url
