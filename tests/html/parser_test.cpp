// The front end: chunked UTF-8 validation, line-break folding, the byte-order mark,
// the input limit, the diagnostics cap, and every limit ending the parse.
#include "html/parser.h"

#include <gtest/gtest.h>

#include "html/tree_dump.h"
#include "token_printer.h"
#include "tree_shape.h"

namespace tavnor::html {
namespace {

// The text of the body's first text child after pushing the chunks.
std::expected<std::string, Error> body_text(std::initializer_list<std::string_view> chunks) {
    Parser parser(page_options);
    for (std::string_view chunk : chunks) {
        // A rejected chunk ends the helper at once with that push's own error; calling finish
        // afterwards would only report Failed.
        if (auto pushed = parser.push(chunk); !pushed) return std::unexpected(pushed.error());
    }
    auto result = std::move(parser).finish();
    if (!result) return std::unexpected(result.error());
    const dom::Document& doc = result->document;
    // The document's last child is taken as html and html's last child as body, so a head before
    // the body is passed over.
    const dom::Node* html = doc.find(doc.get(doc.root()).value()->children.back());
    const dom::Node* body = doc.find(html->children.back());
    if (body->children.empty()) return std::string();
    // The body's first child must be a text node, so the chunks given here may hold only text and
    // no tags.
    return doc.find(body->children[0])->kind.text()->data;
}

TEST(Parser, NormalisesAcrossChunks) {
    const std::string euro = "\xE2\x82\xAC";
    struct Case {
        std::initializer_list<std::string_view> chunks;
        std::string_view text;
    };
    // A CR at the end of a chunk and an LF starting the next are one line break, even though the
    // CR may also stand alone. In "a\r\r\nb\rc" the breaks are CR, CRLF and CR, giving
    // "a\n\nb\nc". A byte-order mark is dropped once and only at the very start, also when it is
    // split or follows an empty chunk; a second one stays as text.
    const Case cases[] = {
        {{"a\r", "\nb"}, "a\nb"},
        {{"a\r"}, "a\n"},
        {{"a\r\r\nb\rc"}, "a\n\nb\nc"},
        {{"a\r", "", "b"}, "a\nb"},
        {{"x\xE2\x82", "\xAC"}, "x\xE2\x82\xAC"},
        {{"\xE2", "\x82",
          "\xAC"
          "y"},
         "\xE2\x82\xAC"
         "y"},
        {{"\xEF\xBB\xBFx"}, "x"},
        {{"\xEF\xBB", "\xBFx"}, "x"},
        {{"", "\xEF\xBB\xBFx"}, "x"},
        {{"x\xEF\xBB\xBF"}, "x\xEF\xBB\xBF"},
        {{"\xEF\xBB\xBF\xEF\xBB\xBFx"}, "\xEF\xBB\xBFx"},
        {{"\xF0\x9F\x98", "\x80"}, "\xF0\x9F\x98\x80"},
    };
    for (const Case& c : cases) {
        auto text = body_text(c.chunks);
        ASSERT_TRUE(text.has_value()) << to_string(text.error());
        EXPECT_EQ(*text, c.text);
    }
    // A sequence cut off at the end of a chunk may still be completed, so push accepts it and only
    // finish can report it.
    EXPECT_EQ(body_text({"x\xE2\x82"}).error(), Error(Error::Kind::IncompleteUtf8));
}

TEST(Parser, RejectsInvalidUtf8AndStaysFailed) {
    // In order: a byte UTF-8 never uses, two overlong forms of '/', the surrogate U+D800, U+110000
    // just above the last code point, a lone continuation byte, a wrong second byte, and a
    // sequence that is merely cut off.
    const std::string_view invalid[] = {
        "a\xFF", "\xC0\xAF",     "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
        "\x80",  "\xE2\x28\xA1", "\xE2\x82",  // the second one is cut off, then the next chunk is
                                              // bad
    };
    for (std::size_t i = 0; i < std::size(invalid); ++i) {
        std::string_view bytes = invalid[i];
        Parser parser(page_options);
        auto pushed = parser.push(bytes);
        // Only the cut-off case gets here with a successful push; "x" is no continuation byte, so
        // joining it must fail.
        if (pushed) pushed = parser.push("x");
        ASSERT_FALSE(pushed.has_value()) << "case " << i;
        EXPECT_EQ(pushed.error(), Error(Error::Kind::InvalidUtf8)) << "case " << i;
        // The real cause is reported once. Later calls to push or finish give Failed, even for
        // good input.
        EXPECT_EQ(parser.push("ok").error(), Error(Error::Kind::Failed));
        EXPECT_EQ(std::move(parser).finish().error(), Error(Error::Kind::Failed));
    }
    // A bad lead byte right after a cut-off sequence is found while joining.
    Parser parser(page_options);
    ASSERT_TRUE(parser.push("\xE2").has_value());
    EXPECT_EQ(parser.push("\x41").error(), Error(Error::Kind::InvalidUtf8));
}

// parse() builds pages that need no normalising from the caller's bytes; pages
// that do, and bad input, must come out as through a parser fed one chunk.
TEST(Parser, WholePageParseMatchesOneChunk) {
    const std::string_view pages[] = {"<p>a\xE2\x82\xAC</p>", "a\xFF", "x\xE2\x82", "\xEF\xBB",
                                      "\xEF\xBB\xBF<p>",      "a\rb",  ""};
    for (std::string_view page : pages) {
        Parser parser(page_options);
        auto pushed = parser.push(page);
        // The error of a failed push is kept as the result, because finish would replace it with
        // Failed and the comparison with parse would not hold.
        auto chunked = pushed ? std::move(parser).finish()
                              : std::expected<ParseResult, Error>(std::unexpect, pushed.error());
        auto whole = parse(page, page_options);
        ASSERT_EQ(whole.has_value(), chunked.has_value()) << page;
        if (!whole) {
            EXPECT_EQ(whole.error(), chunked.error()) << page;
            continue;
        }
        EXPECT_EQ(dump_result(*whole), dump_result(*chunked)) << page;
    }
}

TEST(Parser, InputLimit) {
    std::string page(page_options.max_input_bytes, 'a');
    ParseOptions options = page_options;
    // The page is a single run of text, so the token limit is raised to cover it with the extra
    // byte added below; otherwise TokenLimit could end the parse before the input limit is tested.
    options.max_token_bytes = page.size() + 1;
    EXPECT_TRUE(parse(page, options).has_value());
    page.push_back('a');
    EXPECT_EQ(parse(page, options).error(), Error(Error::Kind::InputLimit));

    Parser parser(options);
    ASSERT_TRUE(parser.push(std::string(page_options.max_input_bytes - 1, 'a')).has_value());
    // The limit counts the bytes of all pushes together: max - 1 and then 2 more is one too many.
    EXPECT_EQ(parser.push("ab").error(), Error(Error::Kind::InputLimit));
    EXPECT_EQ(parser.push("").error(), Error(Error::Kind::Failed));
}

TEST(Parser, OffsetsAreIntoTheNormalisedText) {
    auto result = parse("\xEF\xBB\xBF\r\n\r\n</x>", page_options);
    ASSERT_TRUE(result.has_value());
    // The three bytes of the mark are gone and each CRLF has become one LF, so the tag is at
    // offset 2 and not at 7 as in the raw bytes.
    EXPECT_EQ(testing::print(result->errors), "2:unexpected-end-tag");
}

TEST(Parser, DiagnosticsCap) {
    std::string page;
    for (int i = 0; i < 1500; ++i) page += "</x>";
    auto result = parse(page, page_options);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->errors.size(), 1024u);
    EXPECT_TRUE(result->truncated);
    // The earliest errors are the ones kept. Each "</x>" is four bytes long and reports once, so
    // the last of 1024 is at 1023 * 4 = 4092.
    EXPECT_EQ(result->errors.back().offset, 1023u * 4);

    auto few = parse("</x></x>", page_options);
    EXPECT_EQ(few->errors.size(), 2u);
    EXPECT_FALSE(few->truncated);
}

// Start tags only, never closed: nested(2, "br") is "<br><br>". Whether they really nest depends
// on the tag.
std::string nested(int depth, std::string_view tag = "div") {
    std::string out;
    for (int i = 0; i < depth; ++i) {
        out.push_back('<');
        out.append(tag);
        out.push_back('>');
    }
    return out;
}

TEST(Parser, LimitsEndTheParse) {
    // The limits are low enough for short inputs, yet each case must reach only the one it names.
    // The b, i and u case makes exactly 10 nodes, which is allowed, while its bytes come to 12 + 3
    // * 11 = 45, above 40.
    ParseOptions small = page_options;
    small.max_nodes = 10;
    small.max_bytes = 40;  // html, head and body alone take 12
    small.max_token_bytes = 16;
    small.max_attributes = 2;

    struct Case {
        std::string input;
        // Held by reference, so the options must outlive the table of cases.
        const ParseOptions& options;
        std::optional<Error> error;
    };
    // html 1, body 2: divs at depths 3..119 fit, one more reaches 120.
    const Case cases[] = {
        {nested(117), page_options, std::nullopt},
        {nested(118), page_options, dom::Error::DepthLimit},
        {nested(117) + "x", page_options, dom::Error::DepthLimit},
        {nested(30000), page_options, dom::Error::DepthLimit},
        {nested(10000, "p"), page_options, std::nullopt},   // each p closes the last
        {nested(29996, "br"), page_options, std::nullopt},  // document, html, head, body
        {nested(29997, "br"), page_options, dom::Error::NodeLimit},
        {nested(6, "br"), small, std::nullopt},
        {nested(7, "br"), small, dom::Error::NodeLimit},
        {std::string(16, 'x'), small, std::nullopt},
        {std::string(17, 'x'), small, Error::Kind::TokenLimit},
        {"<p a b>", small, std::nullopt},
        {"<p a b c>", small, dom::Error::AttributeLimit},
        {"<p a b><p a=1 b=2 c=3>", small, dom::Error::AttributeLimit},
        {"<b>0123456789</b><i>0123456789</i><u>0123456789", small, dom::Error::ByteLimit},
        {"<html a=1 b=2><html c=3>", small, dom::Error::AttributeLimit},  // merging
    };
    for (const Case& c : cases) {
        auto result = parse(c.input, c.options);
        if (c.error) {
            ASSERT_FALSE(result.has_value()) << c.input.substr(0, 40);
            EXPECT_EQ(result.error(), *c.error) << c.input.substr(0, 40);
        } else {
            // The message is evaluated only when the expectation fails, so error() is not called
            // on a result that holds a value.
            EXPECT_TRUE(result.has_value())
                << c.input.substr(0, 40) << ": " << to_string(result.error());
        }
    }
    EXPECT_EQ(to_string(parse(nested(200), page_options).error()), "Dom(DepthLimit)");

    // The page loader's own token and attribute limits.
    const std::size_t mib = 1024 * 1024;
    EXPECT_TRUE(parse(std::string(mib, 'x'), page_options).has_value());
    EXPECT_EQ(parse(std::string(mib + 1, 'x'), page_options).error(),
              Error(Error::Kind::TokenLimit));
    auto tag_with = [](int attributes) {
        std::string tag = "<p";
        // Each name is different because repeated attributes are dropped and do not count towards
        // the limit.
        for (int i = 0; i < attributes; ++i) tag += " a" + std::to_string(i);
        return tag + ">";
    };
    EXPECT_TRUE(parse(tag_with(1024), page_options).has_value());
    EXPECT_EQ(parse(tag_with(1025), page_options).error(), Error(dom::Error::AttributeLimit));
    // Reopened formatting elements copy their attributes: the node-text budget ends it.
    std::string heavy = "<p><b title=\"" + std::string(100000, 'x') + "\">";
    // Each "</p>" leaves b to be reopened by the next "x", with another copy of its 100000-byte
    // title. 700 rounds add 5600 bytes of input but ask for about 70 million bytes of node text,
    // while the node count stays far below its limit.
    for (int i = 0; i < 700; ++i) heavy += "</p><p>x";
    EXPECT_EQ(parse(heavy, page_options).error(), Error(dom::Error::ByteLimit));
}

TEST(Parser, ErrorDisplayForms) {
    EXPECT_EQ(to_string(Error(dom::Error::NodeLimit)), "Dom(NodeLimit)");
    EXPECT_EQ(to_string(Error::Kind::InputLimit), "InputLimit");
    EXPECT_EQ(to_string(Error::Kind::IncompleteUtf8), "IncompleteUtf8");
    EXPECT_EQ(to_string(Error::Kind::InvalidContext), "InvalidContext");
    ParseOptions zero = page_options;
    zero.max_depth = 0;
    // The limits are checked even when there is no input to parse.
    EXPECT_EQ(parse("", zero).error(), Error(dom::Error::InvalidLimits));
}

}  // namespace
}  // namespace tavnor::html
