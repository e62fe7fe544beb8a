// Sub-resource discovery, address vetting, the URL and cross-origin rules, media types,
// data URLs, local files inside a page's folder, and the collection of sheets.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/block_on.h"
#include "app/net/transport.h"
#include "app/resources/collection.h"
#include "app/resources/discovery.h"
#include "app/resources/download.h"
#include "app/resources/local.h"
#include "css/sheets/user_agent_sheet.h"
#include "html/options.h"
#include "html/parser.h"

namespace tavnor::app::resources {
namespace {

namespace fs = std::filesystem;

// Moves the document out of the parse result, so the caller owns it and nothing points back into
// the temporary.
dom::Document parse(const std::string& html) {
    auto parsed = html::parse(html, html::page_options);
    EXPECT_TRUE(parsed.has_value());
    return std::move(parsed->document);
}

// The text is streamed into the failure message, so a literal that does not parse is named in the
// test output.
url::Url address(const std::string& text) {
    auto parsed = url::parse(text);
    EXPECT_TRUE(parsed.has_value()) << text;
    return *parsed;
}

// "kind address" for each element of the body that has a sub-resource, "-" for none.
std::vector<std::string> classify(const std::string& body) {
    // The markup goes inside a body after a doctype, so every case is parsed in the same
    // surroundings.
    auto document = parse("<!doctype html><body>" + body);
    std::vector<std::string> out;
    // Preorder visits a parent before its children, so the entries come out in document order.
    auto nodes = document.preorder(document.root());
    for (dom::NodeId id : *nodes) {
        const dom::NodeKind* kind = document.kind(id);
        // Text and other non-element nodes are passed over. The x in <script>x</script> is a node
        // of its own and would otherwise add a second entry.
        if (!kind || !kind->element()) continue;
        const std::string& name = kind->element()->name;
        // These three wrap every parsed body. Leaving them out means markup with one element gives
        // exactly one entry, which ClassifiesElements asserts.
        if (name == "html" || name == "head" || name == "body") continue;
        auto found = resource(document, id);
        if (!found) {
            out.push_back("-");
            continue;
        }
        // Indexed by the numeric value of Kind, so the order has to follow the enumerators: style
        // sheet 0, classic script 1, module script 2, picture 3. A new or reordered kind needs the
        // same change here, or the lookup gives a wrong label or runs past the array.
        static const char* names[] = {"sheet", "classic", "module", "picture"};
        // A resource without an address carries its text in the element itself and is shown as
        // "(inline)".
        out.push_back(std::string(names[static_cast<int>(found->kind)]) + " " +
                      found->address.value_or("(inline)"));
    }
    return out;
}

// The rows pin down several rules at once. Script types are trimmed but compared with case, so '
// module ' is a module and 'Module' is nothing. The rel attribute is split into words and compared
// without case. An integrity value that is not blank drops scripts and links alike.
TEST(Resource, ClassifiesElements) {
    struct Case {
        std::string markup;
        std::string expected;
    };
    // The img rows give the order of preference: src first, then data-src, then the first srcset
    // candidate without its descriptor, so 'a.png 1x, b.png 2x' yields a.png.
    const Case cases[] = {
        {"<script type='text/plain'>x</script>", "-"},
        {"<script type='application/json'>{}</script>", "-"},
        {"<script type=' module '>x</script>", "module (inline)"},
        {"<script type='Module'>x</script>", "-"},
        {"<script>x</script>", "classic (inline)"},
        {"<script type='text/javascript' src='a.js'></script>", "classic a.js"},
        {"<script type='application/javascript' src='a.js'></script>", "classic a.js"},
        {"<script type='text/JavaScript' src='a.js'></script>", "-"},
        {"<script src='a.js' integrity='sha384-x'></script>", "-"},
        {"<script src='a.js' integrity='  '></script>", "classic a.js"},
        {"<link rel='icon stylesheet' href='a.css'>", "sheet a.css"},
        {"<link rel='STYLESHEET' href='a.css'>", "sheet a.css"},
        {"<link rel='stylesheet' href='a.css' disabled>", "-"},
        {"<link rel='stylesheet' href='a.css' integrity='sha256-x'>", "-"},
        {"<link rel='stylesheet'>", "-"},
        {"<link rel='alternate' href='a.css'>", "-"},
        {"<style>p{}</style>", "sheet (inline)"},
        {"<img srcset='a.png 1x, b.png 2x'>", "picture a.png"},
        {"<img srcset='  '>", "-"},
        {"<img data-src='d.png' srcset='s.png'>", "picture d.png"},
        {"<img src='s.png' data-src='d.png'>", "picture s.png"},
        {"<img>", "-"},
        {"<div src='x.png'></div>", "-"},
    };
    for (const Case& c : cases) {
        auto got = classify(c.markup);
        // Has to be an ASSERT, because the next line reads got[0].
        ASSERT_EQ(got.size(), 1u) << c.markup;
        EXPECT_EQ(got[0], c.expected) << c.markup;
    }
}

// Each row resolves a text against a page address for one kind of resource. A result must match
// both the final address and the kind that was passed in.
TEST(Resolve, VetsAddresses) {
    struct Case {
        const char* page;
        Kind kind;
        const char* text;
        const char* expected;  // null: refused
    };
    // The first row shows the normal path: spaces are trimmed, the name is joined to the page's
    // folder and the fragment is dropped, so " s.css#frag " becomes /dir/s.css. Data URLs pass for
    // pictures only and need the whole "data:image/" prefix; "data:image" without the slash is
    // refused. A file page reaches only files without a host, and an http page reaches no files.
    const Case cases[] = {
        {"http://a.test/dir/p.html", Kind::StyleSheet, " s.css#frag ", "http://a.test/dir/s.css"},
        {"http://a.test/", Kind::StyleSheet, "", nullptr},
        {"http://a.test/", Kind::StyleSheet, "   ", nullptr},
        {"http://a.test/", Kind::StyleSheet, "http://u:p@b.test/s.css", nullptr},
        {"http://a.test/", Kind::Picture, "https://b.test/i.png", "https://b.test/i.png"},
        {"https://a.test/", Kind::Picture, "http://b.test/i.png", nullptr},
        {"http://a.test/", Kind::Picture, "data:image/png;base64,AAAA",
         "data:image/png;base64,AAAA"},
        {"http://a.test/", Kind::Picture, "data:image/", "data:image/"},
        {"http://a.test/", Kind::Picture, "data:image", nullptr},
        {"http://a.test/", Kind::Picture, "data:text/plain,xx", nullptr},
        {"http://a.test/", Kind::StyleSheet, "data:image/png,xx", nullptr},
        {"http://a.test/", Kind::ClassicScript, "data:text/javascript,1", nullptr},
        {"file:///tmp/p.html", Kind::StyleSheet, "s.css", "file:///tmp/s.css"},
        {"file:///tmp/p.html", Kind::StyleSheet, "file://share/s.css", nullptr},
        {"http://a.test/", Kind::StyleSheet, "file:///etc/passwd", nullptr},
        {"file:///tmp/p.html", Kind::StyleSheet, "http://127.0.0.1/s.css", nullptr},
        {"http://a.test/", Kind::ClassicScript, "javascript:alert(1)", nullptr},
        {"http://a.test/", Kind::StyleSheet, "ftp://a.test/s.css", nullptr},
    };
    for (const Case& c : cases) {
        auto resolved = resolve(address(c.page), c.kind, c.text);
        // A null expectation is tested first, since comparing href() with a null pointer would not
        // be valid.
        if (c.expected == nullptr) {
            EXPECT_FALSE(resolved.has_value()) << c.page << " " << c.text;
        } else {
            ASSERT_TRUE(resolved.has_value()) << c.page << " " << c.text;
            EXPECT_EQ(resolved->url.href(), c.expected);
            EXPECT_EQ(resolved->kind, c.kind);
        }
    }
}

TEST(Discover, DedupesCapsAtSixtyFourAndPutsPicturesLast) {
    // s0.css appears twice to test the removal of duplicates. The inline style and script have no
    // address to download, so they add nothing to the list.
    std::string body =
        "<img src='i0.png'><link rel=stylesheet href='s0.css'><link rel=stylesheet href='s0.css'>"
        "<script type=module src='m.js'></script><style>p{}</style><script>inline()</script>";
    // Odd numbers become pictures and even ones classic scripts, 35 and 34 of them. With i0 and s0
    // that makes 71 distinct addresses, enough to go over the cap.
    for (int i = 1; i < 70; ++i) {
        body += i % 2 ? "<img src='i" + std::to_string(i) + ".png'>"
                      : "<script src='c" + std::to_string(i) + ".js'></script>";
    }
    auto document = parse("<!doctype html><body>" + body);
    auto list = discover(document, address("http://a.test/"));
    ASSERT_TRUE(list.has_value());
    // The cap is applied in document order, before pictures move to the back. i0, s0 and the
    // numbers 1 to 62 make 64, so c62 still gets in and i63 does not. Moving pictures first would
    // let all 34 numbered scripts in and change the split checked below.
    ASSERT_EQ(list->size(), 64u);
    // i0, s0, then i1, c2, ..., up to the 64th distinct pair: i61.
    EXPECT_EQ((*list)[0].url.href(), "http://a.test/s0.css");
    // m.js stands before c2.js in the markup, yet c2.js is second here: discover leaves module
    // scripts out of its list.
    EXPECT_EQ((*list)[1].url.href(), "http://a.test/c2.js");
    // Finds the boundary between the two groups. The size check comes first in the condition, so a
    // list without pictures ends the scan instead of reading past the end.
    std::size_t first_picture = 0;
    while (first_picture < list->size() && (*list)[first_picture].kind != Kind::Picture)
        ++first_picture;
    // One sheet plus the 31 even numbers from 2 to 62.
    EXPECT_EQ(first_picture, 32u);  // s0 and c2..c62
    EXPECT_EQ((*list)[first_picture].url.href(), "http://a.test/i0.png");
    // Pictures keep their document order within their group: i0 and the 31 odd numbers from 1 to
    // 61 fill indexes 32 to 63.
    EXPECT_EQ(list->back().url.href(), "http://a.test/i61.png");
    // Checks that the groups do not mix, which the position of the first picture alone would not
    // show.
    for (std::size_t i = first_picture; i < list->size(); ++i)
        EXPECT_EQ((*list)[i].kind, Kind::Picture);
}

// valid_http looks at one address: the scheme must be http or https, and a user name or a password
// alone is enough to refuse it.
TEST(UrlPolicy, ValidHttpAndCanLoad) {
    EXPECT_TRUE(net::valid_http(address("http://a.test/")));
    EXPECT_TRUE(net::valid_http(address("https://a.test/")));
    EXPECT_FALSE(net::valid_http(address("http://user@a.test/")));
    EXPECT_FALSE(net::valid_http(address("http://:pw@a.test/")));
    EXPECT_FALSE(net::valid_http(address("ftp://a.test/")));
    EXPECT_FALSE(net::valid_http(address("file:///tmp/a")));
    // can_load takes the page first and the target second, and the order matters: http to https is
    // allowed, while https to http is refused.
    EXPECT_TRUE(net::can_load(address("http://a.test/"), address("https://b.test/")));
    EXPECT_FALSE(net::can_load(address("https://a.test/"), address("http://b.test/")));
    EXPECT_FALSE(net::can_load(address("file:///tmp/a.html"), address("http://b.test/")));
}

TEST(CorsAllowed, NeedsExactlyOneMatchingField) {
    // Builds a response with one allow-origin field per value. The name is in lower case, and the
    // unrelated Content-Type field is there to show that only matching names are counted.
    auto with = [](std::vector<std::string> values) {
        net::Response response;
        for (auto& v : values) response.headers.push_back({"access-control-allow-origin", v});
        response.headers.push_back({"Content-Type", "text/javascript"});
        return response;
    };
    const std::string origin = "http://a.test:8000";
    EXPECT_TRUE(net::cors_allowed(with({"*"}), origin));
    EXPECT_TRUE(net::cors_allowed(with({"http://a.test:8000"}), origin));
    // No field at all means no permission, and the next line shows that two fields are refused
    // even when each would be enough alone.
    EXPECT_FALSE(net::cors_allowed(with({}), origin));
    EXPECT_FALSE(net::cors_allowed(with({"*", "*"}), origin));
    // The origin is compared byte for byte, so a different case fails, and so does a missing port
    // or trailing text in the cases below.
    EXPECT_FALSE(net::cors_allowed(with({"HTTP://A.TEST:8000"}), origin));
    EXPECT_FALSE(net::cors_allowed(with({"http://a.test"}), origin));
    EXPECT_FALSE(net::cors_allowed(with({"http://a.test:8000 x"}), origin));
    EXPECT_TRUE(net::cors_allowed(with({"\thttp://a.test:8000 "}), origin)) << "trimmed";
    EXPECT_FALSE(net::cors_allowed(with({"http://a.t\xc3\xa9st:8000"}), origin));
}

// One vector is passed to every call because add_header_line works on what earlier lines left in
// it: a status line clears it, and a folded line extends its last entry.
TEST(HeaderLines, FieldsContinuationsAndNewResponses) {
    std::vector<net::Header> fields;
    EXPECT_EQ(net::add_header_line(fields, "HTTP/1.1 100 Continue\r\n"), net::HeaderLine::Status);
    EXPECT_EQ(net::add_header_line(fields, "X-Early: 1\r\n"), net::HeaderLine::Field);
    // An interim response such as 100 Continue is followed by the real one. Clearing here keeps
    // X-Early from being taken for a field of the 200 response.
    EXPECT_EQ(net::add_header_line(fields, "HTTP/1.1 200 OK\r\n"), net::HeaderLine::Status);
    EXPECT_TRUE(fields.empty()) << "a status line starts the fields again";
    // Blanks and tabs around the value are removed along with the line ending.
    net::add_header_line(fields, "Content-Type:\t text/css \r\n");
    net::add_header_line(fields, "X-Folded: a\r\n");
    // A line that starts with a blank continues the field before it. Its leading blanks shrink to
    // one space, so "a" and "   b" give "a b".
    net::add_header_line(fields, "   b\r\n");
    // Without a colon the line is dropped, and the fields before it stay as they are.
    net::add_header_line(fields, "no colon here\r\n");
    net::add_header_line(fields, "Empty:\r\n");
    // Starts with a tab, so it is a continuation with nothing in it and not the end of the
    // headers. The value of Empty stays empty.
    net::add_header_line(fields, "\t\r\n");
    EXPECT_EQ(net::add_header_line(fields, "\r\n"), net::HeaderLine::End);
    // Content-Type, X-Folded and Empty are left. The ASSERT guards the indexing below.
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0].name, "Content-Type");
    EXPECT_EQ(fields[0].value, "text/css");
    EXPECT_EQ(fields[1].value, "a b");
    EXPECT_EQ(fields[2].value, "");
}

// Types are compared without case and parameters after the semicolon are ignored, but a stray
// control byte after "text/css" makes it a different type.
TEST(AcceptedType, MediaTypesByKind) {
    EXPECT_TRUE(accepted_type(Kind::StyleSheet, "text/css"));
    EXPECT_TRUE(accepted_type(Kind::StyleSheet, "TEXT/CSS; charset=utf-8"));
    EXPECT_FALSE(accepted_type(Kind::StyleSheet, "text/plain"));
    EXPECT_FALSE(accepted_type(Kind::StyleSheet, "text/css\x01"));
    EXPECT_TRUE(accepted_type(Kind::Picture, "image/webp"));
    EXPECT_TRUE(accepted_type(Kind::Picture, "IMAGE/PNG"));
    EXPECT_FALSE(accepted_type(Kind::Picture, "application/octet-stream"));
    // Both script kinds accept the same four types, so each one is tried with both.
    for (const char* type : {"text/javascript", "text/ecmascript", "application/javascript",
                             "application/ecmascript"}) {
        EXPECT_TRUE(accepted_type(Kind::ClassicScript, type)) << type;
        EXPECT_TRUE(accepted_type(Kind::ModuleScript, type)) << type;
    }
    EXPECT_FALSE(accepted_type(Kind::ClassicScript, "application/json"));
    EXPECT_FALSE(accepted_type(Kind::ModuleScript, "text/css"));
}

// Takes the same two steps as a real picture: resolve vets the address, then download decodes it.
// Either step can lead to nullopt, so an empty result does not tell which one refused.
std::optional<Downloaded> fetch_data(const std::string& text) {
    auto transport = net::Transport::create(address("http://a.test/"));
    auto resolved = resolve(address("http://a.test/"), Kind::Picture, text);
    if (!resolved) return std::nullopt;
    // block_on runs the download to its end on this thread. The dereference unwraps its outer
    // result, and the optional that remains is empty when the download was dropped.
    return *block_on(download(*transport, address("http://a.test/"), *resolved));
}

TEST(DataUrls, DecodeStrictBase64AndRawText) {
    // Eight characters with one padding sign decode to the five bytes of "hello". The next case
    // has seven characters and is refused instead of being padded.
    auto png = fetch_data("data:image/png;base64,aGVsbG8=");
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ(png->bytes, "hello");
    EXPECT_FALSE(fetch_data("data:image/png;base64,aGVsbG8").has_value())
        << "unpadded base64 is dropped";
    // Without ";base64" the part after the comma is percent-decoded, so %3C, %20 and %3E become
    // "<", a space and ">".
    auto svg = fetch_data("data:image/svg+xml,%3Csvg%20xmlns='http://www.w3.org/2000/svg'/%3E");
    ASSERT_TRUE(svg.has_value());
    EXPECT_EQ(svg->bytes, "<svg xmlns='http://www.w3.org/2000/svg'/>");
    EXPECT_FALSE(fetch_data("data:image/png;base64").has_value()) << "no comma";
}

// Builds a small tree on disk: site is the page's folder, parent.css lies one level above it, and
// two links inside site lead to either side of that border.
class LocalSubresources : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        root_ = fs::temp_directory_path() / ("tavnor-local-" + std::to_string(::getpid()));
        fs::create_directories(root_ / "site" / "sub");
        write(root_ / "site" / "page.html", "<p>page</p>");
        write(root_ / "site" / "beside.css", "p{color:red}");
        write(root_ / "site" / "sub" / "deep.css", "p{color:blue}");
        write(root_ / "parent.css", "p{color:green}");
        // This link lies inside the folder while its target lies outside. The next one stays
        // inside at both ends, so together they show that the target decides and not the mere
        // presence of a link.
        fs::create_symlink(root_ / "parent.css", root_ / "site" / "link.css");
        fs::create_symlink(root_ / "site" / "beside.css", root_ / "site" / "inner-link.css");
    }
    void TearDown() override { fs::remove_all(root_); }
    static void write(const fs::path& path, const std::string& text) {
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before a test reads it.
        std::ofstream(path) << text;
    }
    url::Url file(const std::string& relative) {
        return address("file://" + (root_ / relative).string());
    }

    fs::path root_;
};

// The last argument of local is a limit in bytes, and a file of exactly that size is still
// accepted.
TEST_F(LocalSubresources, OnlyInsideThePagesFolder) {
    url::Url page = file("site/page.html");
    EXPECT_EQ(local(page, file("site/beside.css"), 100), "p{color:red}");
    EXPECT_EQ(local(page, file("site/sub/deep.css"), 100), "p{color:blue}");
    EXPECT_EQ(local(page, file("site/inner-link.css"), 100), "p{color:red}");
    EXPECT_FALSE(local(page, file("parent.css"), 100).has_value());
    // Leads to the same parent.css through the sub folder, so a path that merely begins inside the
    // folder is not enough.
    EXPECT_FALSE(local(page, file("site/sub/../../parent.css"), 100).has_value());
    EXPECT_FALSE(local(page, file("site/link.css"), 100).has_value()) << "a link out of the folder";
    EXPECT_FALSE(local(page, file("site/sub"), 100).has_value()) << "a folder";
    EXPECT_FALSE(local(page, file("site/missing.css"), 100).has_value());
    // "p{color:red}" is 12 bytes long, so 12 passes and 11 on the next line is refused outright,
    // not cut short.
    EXPECT_EQ(local(page, file("site/beside.css"), 12), "p{color:red}") << "exactly the limit";
    EXPECT_FALSE(local(page, file("site/beside.css"), 11).has_value());
    // A file far below a large limit is read whole, and one byte over a limit is refused.
    const std::string large(300'001, 'x');
    write(root_ / "site" / "large.css", large);
    EXPECT_EQ(local(page, file("site/large.css"), 6 * 1024 * 1024), large);
    EXPECT_EQ(local(page, file("site/large.css"), large.size()), large) << "exactly the limit";
    EXPECT_FALSE(local(page, file("site/large.css"), large.size() - 1).has_value());
}

// Only some of the linked addresses get stored text, so the test also shows what collect does when
// a download is absent.
TEST(Collect, SheetsInDocumentOrderWithMediaAndTheTextBudget) {
    auto document = parse(
        "<!doctype html><style media='print'>a{color:red}</style><link rel=stylesheet href='l.css'>"
        "<link rel=stylesheet href='l.css'><link rel=stylesheet href='missing.css'>"
        "<style media=''>b{color:red}</style><script>one()</script><script src='c.js'></script>"
        "<script type=module>m()</script><script type=module src='m.js'></script>");
    // Stands in for finished downloads, keyed by kind and full address. Nothing is put in for
    // missing.css or m.js.
    Stored stored;
    stored.put({Kind::StyleSheet, "http://a.test/l.css"}, "i{color:blue}");
    stored.put({Kind::ClassicScript, "http://a.test/c.js"}, "two()");
    // Starts with one sheet, as collect adds to the vector and keeps what is already there.
    std::vector<css::Stylesheet> styles(1);
    auto collected = collect(document, address("http://a.test/"), stored, styles);
    ASSERT_TRUE(collected.has_value());
    // missing.css adds no sheet, while each of the two links to l.css adds its own, although one
    // download serves both.
    EXPECT_EQ(styles.size(), 5u);  // the placeholder, print, l.css twice, the empty media one
    // Inline and external classic scripts share one list in document order. The referrer is the
    // page for inline code and the script's own address for an external one.
    ASSERT_EQ(collected->classic.size(), 2u);
    EXPECT_EQ(collected->classic[0].source, "one()");
    EXPECT_EQ(collected->classic[0].referrer, "http://a.test/");
    EXPECT_EQ(collected->classic[1].source, "two()");
    EXPECT_EQ(collected->classic[1].referrer, "http://a.test/c.js");
    ASSERT_EQ(collected->modules.size(), 2u);
    EXPECT_EQ(collected->modules[0].source, "m()");
    // An inline module has no address, so its name is built from its node id.
    EXPECT_TRUE(collected->modules[0].name.starts_with("inline:NodeId {"));
    // m.js has no stored text and is still listed with its resolved address, unlike a missing
    // sheet, which is dropped.
    ASSERT_TRUE(collected->modules[1].address.has_value());
    EXPECT_EQ(collected->modules[1].address->href(), "http://a.test/m.js");
}

TEST(Collect, TextOverTheBudgetAndBadUtf8AreSkipped) {
    // With "p{}" in front each copy is 1,945,603 bytes. Two make 3,891,206, below the limit of
    // 4,194,304, and a third would reach 5,836,809.
    std::string big(1900 * 1024, ' ');
    auto document = parse(
        "<!doctype html><link rel=stylesheet href='a.css'><link rel=stylesheet href='a.css'>"
        "<link rel=stylesheet href='a.css'>"
        "<link rel=stylesheet href='bad.css'><style>q{}</style>");
    Stored stored;
    stored.put({Kind::StyleSheet, "http://a.test/a.css"}, "p{}" + big);
    // The byte 0xff cannot occur in valid UTF-8, so this text fails whatever surrounds it.
    stored.put({Kind::StyleSheet, "http://a.test/bad.css"}, "p{content:'\xff'}");
    std::vector<css::Stylesheet> styles(1);
    auto collected = collect(document, address("http://a.test/"), stored, styles);
    // The four sheets are the placeholder, two copies of a.css and the inline q{} style. That
    // style comes after both skipped links, so a skipped sheet does not end the collection, and
    // small text still fits once a large one was refused.
    ASSERT_TRUE(collected.has_value());
    // Two copies fit the 4 MiB budget, the third does not; bad UTF-8 is skipped.
    EXPECT_EQ(styles.size(), 4u);
}

}  // namespace
}  // namespace tavnor::app::resources
