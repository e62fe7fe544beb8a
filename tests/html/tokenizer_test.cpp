// Tokenizer: token shapes, raw text and script escapes, reported codes and offsets,
// and the token and attribute limits.
#include "html/tokenizer.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <tuple>
#include <variant>

#include "dom/document.h"
#include "token_printer.h"

namespace tavnor::html {
namespace {

using testing::print;
using namespace std::literals;

struct Case {
    std::string_view input;
    std::optional<RawContext> raw;  // the same context for every call
    std::string_view tokens;        // printed tokens, space-separated
    std::string_view errors;        // "offset:code ..."
};

std::string run(std::string_view input, std::optional<RawContext> raw, std::string& errors) {
    Diagnostics diagnostics(100);
    Tokenizer tokenizer(input, 1 << 20, 1024);
    std::string tokens;
    for (int guard = 0; guard < 1000; ++guard) {
        auto token = tokenizer.next(raw, diagnostics);
        if (!token) return "error " + to_string(token.error());
        if (!*token) break;
        if (!tokens.empty()) tokens += " ";
        tokens += print(**token);
        // The builder trusts a tag's element id instead of its name: they must agree
        // for names as written and as rewritten (case, NUL).
        if (const auto* start = std::get_if<StartTag>(&**token)) {
            EXPECT_EQ(start->element, element_id(start->name)) << input;
        } else if (const auto* end = std::get_if<EndTag>(&**token)) {
            EXPECT_EQ(end->element, element_id(end->name)) << input;
        }
    }
    errors = print(diagnostics.errors());
    return tokens;
}

constexpr RawContext script{"script", false};
constexpr RawContext style{"style", false};
constexpr RawContext title{"title", true};
constexpr RawContext plaintext{"plaintext", false};

const Case cases[] = {
    // tags and attributes
    {"<DIV CLASS=x>", {}, R"(<div class="x">)", ""},
    {"<img src=a src=b>", {}, R"(<img src="a">)", "11:duplicate-attribute"},
    {"<a b='1' c=\"2\" d e = 3>", {}, R"(<a b="1" c="2" d="" e="3">)", ""},
    {"<p z=1 a=2 m>", {}, R"(<p a="2" m="" z="1">)", ""},
    // duplicates among names sorted to the front, the middle and the end, rewritten
    // or not, with references in kept and dropped values
    {"<p b=1 A=2 a=3 c=\"x&amp;y\" B=&lt;>",
     {},
     R"(<p a="2" b="1" c="x&y">)",
     "11:duplicate-attribute 27:duplicate-attribute"},
    {"<img src=a alt=b width=1 height=2 Alt=&amp ALT=c>",
     {},
     R"(<img alt="b" height="2" src="a" width="1">)",
     "34:duplicate-attribute 38:missing-semicolon-after-character-reference "
     "43:duplicate-attribute"},
    {"<br/>", {}, "<br/>", ""},
    {"<br / >", {}, "<br>", "5:unexpected-solidus-in-tag"},
    {"<a =x>", {}, R"(<a x="">)", ""},
    {"<a\0b c\0=d>"sv,
     {},
     "<a\xEF\xBF\xBD"
     "b c\xEF\xBF\xBD=\"d\">",
     ""},
    {"</p class=x>", {}, "</p>", "0:end-tag-with-attributes"},
    // names copied as written and names rewritten, in start and end tags alike
    {"<h1></h1><diV></DiV><p/>", {}, "<h1> </h1> <div> </div> <p/>", ""},
    {"</a\0b><x\0>"sv,
     {},
     "</a\xEF\xBF\xBD"
     "b> <x\xEF\xBF\xBD>",
     ""},
    {"</br/>", {}, "</br>", "0:end-tag-with-attributes"},
    {"x<div class=\"x", {}, "\"x\"", "1:eof-in-tag"},
    {"<p><P></p ><p/><p\t>", {}, "<p> <p> </p> <p/> <p>", ""},
    {"<a href=\"?a=1&amp;b=2\">&amp;</a>", {}, R"(<a href="?a=1&b=2"> "&" </a>)", ""},
    {"<a href=\"x>y\">", {}, R"(<a href="x>y">)", ""},
    // text that only looks like markup
    {"< b", {}, R"("<" " b")", ""},
    {"</3", {}, R"("<" "/3")", ""},
    {"a<", {}, R"("a" "<")", ""},
    {"a\0b"sv, {}, "\"a\0b\""sv, ""},
    // comments, bogus comments, doctypes
    {"<!--x-->y", {}, R"(<!--x--> "y")", ""},
    // an abrupt end closes the comment at once, empty
    {"<!-->a-->", {}, R"(<!----> "a-->")", "0:abrupt-closing-of-empty-comment"},
    {"x<!--->a", {}, R"("x" <!----> "a")", "1:abrupt-closing-of-empty-comment"},
    {"<!---->a", {}, R"(<!----> "a")", ""},
    {"<!----->a", {}, R"(<!-----> "a")", ""},
    {"<!--a--!>b", {}, R"(<!--a--> "b")", ""},
    {"<!--a\0"sv, {}, "<!--a\xEF\xBF\xBD-->", "0:eof-in-comment"},
    {"<?xml v?>", {}, "<!--xml v?-->", "0:incorrectly-opened-comment"},
    {"</>", {}, "<!---->", "0:incorrectly-opened-comment"},
    {"<!x>", {}, "<!--x-->", "0:incorrectly-opened-comment"},
    {"<!DOCTYPE html>", {}, "<!DOCTYPE html>", ""},
    {"<!doctype HTML5>", {}, "<!DOCTYPE html5>", ""},
    {"<!DOCTYPE>", {}, "<!DOCTYPE  quirks>", "0:missing-doctype-name"},
    {"<!DOCTYPE html foo>",
     {},
     "<!DOCTYPE html quirks>",
     "0:invalid-character-sequence-after-doctype-name"},
    {R"(<!DOCTYPE html PUBLIC "-//W3C//DTD HTML 4.01//EN" 'http://x'>)",
     {},
     R"(<!DOCTYPE html public="-//W3C//DTD HTML 4.01//EN" system="http://x">)",
     ""},
    {R"(<!DOCTYPE html SYSTEM "about:legacy-compat">)",
     {},
     R"(<!DOCTYPE html system="about:legacy-compat">)",
     ""},
    {R"(<!DOCTYPE html public>)", {}, "<!DOCTYPE html quirks>", "0:invalid-doctype"},
    {R"(<!DOCTYPE html system "a" x>)",
     {},
     R"(<!DOCTYPE html system="a" quirks>)",
     "0:invalid-doctype"},
    {R"(<!DOCTYPE html public "a)", {}, "<!DOCTYPE html quirks>", "0:invalid-doctype"},
    // raw text
    {"a&lt;b</TITLE>", title, R"("a<b" </title>)", ""},
    {"a&lt;b</style>", style, R"("a&lt;b" </style>)", ""},
    {"if(a<b)</script>", script, R"~("if(a<b)" </script>)~", ""},
    {"<!--<script></script>x</script>", script, R"("<!--<script></script>x" </script>)", ""},
    {"<!--x--></script>", script, R"("<!--x-->" </script>)", ""},
    {"<!--<script>--></script>", script, R"("<!--<script>-->" </script>)", ""},
    {"<!--></script>", script, R"("<!-->" </script>)", ""},
    {"x</scripty></script >", script, R"("x</scripty>" </script>)", ""},
    {"</style", style, "", "0:eof-in-tag"},
    {"a\0</style>"sv, style, "\"a\xEF\xBF\xBD\" </style>", ""},
    {"&amp;</plaintext>\0"sv, plaintext, "\"&amp;</plaintext>\xEF\xBF\xBD\"", ""},
};

TEST(Tokenizer, TokenShapesAndReports) {
    for (const Case& c : cases) {
        std::string errors;
        EXPECT_EQ(run(c.input, c.raw, errors), c.tokens) << "input: " << c.input;
        EXPECT_EQ(errors, c.errors) << "input: " << c.input;
    }
}

// The tree builder reads a whole page into one token and moves its parts out: each
// token read that way equals the one read fresh, whatever kind came before.
TEST(Tokenizer, OneReusedTokenReadsAsFreshTokens) {
    for (const Case& c : cases) {
        Diagnostics fresh_diagnostics(100);
        Diagnostics reused_diagnostics(100);
        Tokenizer fresh(c.input, 1 << 20, 1024);
        Tokenizer reused(c.input, 1 << 20, 1024);
        Token token;
        for (int guard = 0; guard < 1000; ++guard) {
            auto expected = fresh.next(c.raw, fresh_diagnostics);
            auto read = reused.next(c.raw, reused_diagnostics, token);
            ASSERT_EQ(read.has_value(), expected.has_value()) << "input: " << c.input;
            if (!read) break;
            ASSERT_EQ(*read, expected->has_value()) << "input: " << c.input;
            if (!*read) break;
            EXPECT_EQ(token, **expected) << "input: " << c.input;
            Token taken = std::move(token);  // what the builder leaves behind
        }
        EXPECT_EQ(reused.position(), fresh.position()) << "input: " << c.input;
    }
}

// A start tag's attributes are read into the list the last one left in the token.
// Whatever the builder left there, the pairs read equal fresh ones: the pairs
// themselves (a tag it dropped), the list as a document leaves it once it has
// taken the pairs (empty, its block kept), or a moved-from token.
TEST(Tokenizer, ReusedAttributeListsReadAsFresh) {
    const std::string_view pages[] = {
        "<a href=x class=\"long enough to leave the in-place buffer\" id=y><b c=d>"
        "<i e f g h=i></i><p><em lang=en>t</em><br title='&amp;&lt;'>",
        "<div a=1 b=2 c=3 d=4 e=5></div><span>x</span><img src=s><div></div>",
        "<X Y=Z>t<!--c--><q r=s><?pi?><q r=s r=t></Q u=v><br/><br a/>",
    };
    using LeaveBehind = void (*)(Token&, dom::Document&);
    const LeaveBehind leave_behinds[] = {
        [](Token&, dom::Document&) {},
        [](Token& token, dom::Document& document) {
            if (auto* tag = std::get_if<StartTag>(&token)) {
                ASSERT_TRUE(document.append_new_element(document.root(), std::move(tag->name),
                                                        std::move(tag->attributes)));
            }
        },
        [](Token& token, dom::Document&) { Token taken = std::move(token); },
    };
    for (const LeaveBehind leave_behind : leave_behinds) {
        for (const std::string_view page : pages) {
            Diagnostics fresh_diagnostics(100);
            Diagnostics reused_diagnostics(100);
            Tokenizer fresh(page, 1 << 20, 1024);
            Tokenizer reused(page, 1 << 20, 1024);
            dom::Document document = *dom::Document::make(dom::page_limits);
            Token token;
            for (int guard = 0; guard < 1000; ++guard) {
                auto expected = fresh.next(std::nullopt, fresh_diagnostics);
                auto read = reused.next(std::nullopt, reused_diagnostics, token);
                ASSERT_TRUE(read && expected) << "page: " << page;
                ASSERT_EQ(*read, expected->has_value()) << "page: " << page;
                if (!*read) break;
                EXPECT_EQ(token, **expected) << "page: " << page;
                leave_behind(token, document);
            }
            EXPECT_EQ(reused.position(), fresh.position()) << "page: " << page;
        }
    }
}

// The page's loop takes text and tags such as "<p>" as their bytes; everything
// else is read into its token, and a view leaves that untouched.
TEST(Tokenizer, ViewsOnlyOfPlainTextAndTags) {
    using Kind = TokenView::Kind;
    const std::tuple<std::string_view, Kind, std::string_view> cases[] = {
        {"words and more", Kind::Text, "words and more"},
        {"x<p>", Kind::Text, "x"},
        {"<", Kind::Text, "<"},
        {"< b", Kind::Text, "<"},
        {"<p>", Kind::StartTag, "p"},
        {"<custom-el>", Kind::StartTag, "custom-el"},
        {"</em>", Kind::EndTag, "em"},
        {"a&amp;b", Kind::Decoded, "a&b"},
        {"&lt;p&gt;<p>", Kind::Decoded, "<p>"},
        {"<P>", Kind::Read, ""},
        {"<p a>", Kind::Read, ""},
        {"<br/>", Kind::Read, ""},
        {"<p", Kind::Read, ""},
        {"</p >", Kind::Read, ""},
        {"<!--c-->", Kind::Read, ""},
        {"<!doctype html>", Kind::Read, ""},
    };
    for (const auto& [input, kind, bytes] : cases) {
        Diagnostics diagnostics(10);
        Tokenizer tokenizer(input, 1 << 20, 1024);
        Token token = Comment{"before"};
        const TokenView view = tokenizer.next_view(diagnostics, token);
        ASSERT_EQ(view.kind(), kind) << "input: " << input;
        if (kind == Kind::Read) continue;
        EXPECT_EQ(view.bytes(), bytes) << "input: " << input;
        EXPECT_EQ(token, Token(Comment{"before"})) << "input: " << input;
        if (kind != Kind::Text) {
            EXPECT_EQ(view.element(), element_id(bytes)) << "input: " << input;
        }
        // What next() reads from the same place.
        Tokenizer again(input, 1 << 20, 1024);
        auto read = again.next(std::nullopt, diagnostics);
        ASSERT_TRUE(read.has_value() && read->has_value()) << "input: " << input;
        EXPECT_EQ(again.position(), tokenizer.position()) << "input: " << input;
    }
}

std::optional<Error> first_error(std::string_view input, std::size_t max_token,
                                 std::size_t max_attributes,
                                 std::optional<RawContext> raw = std::nullopt) {
    Diagnostics diagnostics(10);
    Tokenizer tokenizer(input, max_token, max_attributes);
    for (;;) {
        auto token = tokenizer.next(raw, diagnostics);
        if (!token) return token.error();
        if (!*token) return std::nullopt;
    }
}

// Short strings are copied sixteen bytes at a time where the input has them, and
// references are decoded in blocks of sixteen that may reach past the run: text,
// names and references at every position around those blocks and the input's end.
TEST(Tokenizer, AroundCopyBlocks) {
    // Appended piece by piece: GCC 12 warns wrongly about chains of operator+.
    auto join = [](std::initializer_list<std::string_view> parts) {
        std::string out;
        for (std::string_view part : parts) out.append(part);
        return out;
    };
    for (std::size_t before = 0; before <= 40; ++before) {
        for (std::size_t after : {0u, 1u, 14u, 15u, 16u, 17u, 31u}) {
            const std::string a(before, 'a');
            const std::string b(after, 'b');
            const std::string name = join({"x", std::string(after, 'y')});
            std::string errors;
            EXPECT_EQ(run(join({a, "&gt;", b, "<", name, ">&amp;&amp;</", name, ">"}), {}, errors),
                      join({"\"", a, ">", b, "\" <", name, "> \"&&\" </", name, ">"}))
                << before << " " << after;
            EXPECT_EQ(run(join({"<i title=\"", a, "&lt;\">&amp;", b}), {}, errors),
                      join({"<i title=\"", a, "<\"> \"&", b, "\""}))
                << before << " " << after;
            EXPECT_EQ(run(join({"<", name, ">", a}), {}, errors),
                      join({"<", name, ">", a.empty() ? "" : " \"", a, a.empty() ? "" : "\""}))
                << before << " " << after;
            EXPECT_EQ(errors, "");
        }
    }
}

// The tokenizer's result is packed into one word: every error comes back out as it
// went in, and reads stay apart from the end of the input.
TEST(Tokenizer, ReadResultsKeepWhatTheyHold) {
    const Error errors[] = {Error::Kind::TokenLimit,      Error::Kind::InputLimit,
                            Error::Kind::InvalidUtf8,     Error(dom::Error::AttributeLimit),
                            Error(dom::Error::NodeLimit), Error(dom::Error::InvalidId),
                            Error(dom::Error::DepthLimit)};
    for (const Error& error : errors) {
        const TokenRead read = std::unexpected(error);
        ASSERT_FALSE(read.has_value()) << error;
        EXPECT_EQ(read.error(), error);
        EXPECT_EQ(to_string(read.error()), to_string(error));
    }
    EXPECT_TRUE(TokenRead(true).has_value());
    EXPECT_TRUE(*TokenRead(true));
    EXPECT_TRUE(TokenRead(false).has_value());
    EXPECT_FALSE(*TokenRead(false));
}

TEST(Tokenizer, TokenAndAttributeLimits) {
    const Error token_limit = Error::Kind::TokenLimit;
    EXPECT_EQ(first_error(std::string(16, 'a'), 16, 4), std::nullopt);
    EXPECT_EQ(first_error(std::string(17, 'a'), 16, 4), token_limit);
    EXPECT_EQ(first_error("<!--" + std::string(9, 'a') + "-->", 16, 4), std::nullopt);
    EXPECT_EQ(first_error("<!--" + std::string(10, 'a') + "-->", 16, 4), token_limit);
    EXPECT_EQ(first_error("<!--" + std::string(20, 'a'), 16, 4), token_limit);
    // An abrupt comment end weighs the bytes from the "<" through the ">" too.
    EXPECT_EQ(first_error("<!-->", 5, 4), std::nullopt);
    EXPECT_EQ(first_error("<!-->", 4, 4), token_limit);
    EXPECT_EQ(first_error("<!--->", 6, 4), std::nullopt);
    EXPECT_EQ(first_error("<!--->", 5, 4), token_limit);
    EXPECT_EQ(first_error("<!doctype " + std::string(20, 'a') + ">", 16, 4), token_limit);
    EXPECT_EQ(first_error("<?" + std::string(20, 'a') + ">", 16, 4), token_limit);
    EXPECT_EQ(first_error("<a b=\"" + std::string(20, 'a') + "\">", 16, 4), token_limit);
    EXPECT_EQ(first_error("<a b c d e>", 16, 4), std::nullopt);
    EXPECT_EQ(first_error("<a b c d e f>", 16, 4), Error(dom::Error::AttributeLimit));
    EXPECT_EQ(first_error("<a b b b b b b>", 16, 4), std::nullopt);  // duplicates don't count
    EXPECT_EQ(first_error(std::string(17, 'a') + "</style>", 16, 4, style), token_limit);
    // A tag is weighed whole, its '<', '/' and '>' included, before its name.
    EXPECT_EQ(first_error("<abcd>", 6, 4), std::nullopt);
    EXPECT_EQ(first_error("<abcd>", 5, 4), token_limit);
    EXPECT_EQ(first_error("</abcd>", 7, 4), std::nullopt);
    EXPECT_EQ(first_error("</abcd>", 6, 4), token_limit);
    EXPECT_EQ(first_error("x", 0, 4), token_limit);
    EXPECT_EQ(first_error("", 0, 4), std::nullopt);
    // References can grow text: "&nGt;" (5 bytes) decodes to 6 bytes.
    EXPECT_EQ(first_error("&nGt;&nGt;&nGt;", 16, 4), token_limit);
}

TEST(Tokenizer, RawTextScanIsLinear) {
    // A long escaped script with many dashes and no '<' must not rescan for '<'.
    std::string body = "<!--" + std::string(400000, '-') + "x";
    Diagnostics diagnostics(10);
    Tokenizer tokenizer(body, 1 << 20, 4);
    auto token = tokenizer.next(script, diagnostics);
    ASSERT_TRUE(token && *token);
    EXPECT_EQ(std::get<Text>(**token).data.size(), body.size());
}

}  // namespace
}  // namespace tavnor::html
