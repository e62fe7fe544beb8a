// Tree construction: insertion modes, implied elements, formatting elements and the
// adoption agency, tables and foster parenting, and the codes each step reports.
#include "html/tree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "html/parser.h"
#include "html/tokenizer.h"
#include "html/tree_builder.h"
#include "html/tree_dump.h"
#include "token_printer.h"
#include "tree_shape.h"

namespace tavnor::html {
namespace {

// Checks how markup becomes a document, mostly from one table of inputs with expected shapes and
// error lists. The first test parses each row and compares both. The second feeds the same inputs,
// plus longer ones, through the normal build and through a hand-written loop over Tokenizer and
// Builder, and requires identical dumps. The last test checks the quirks flag alone. Since the
// table serves two tests, a new row also becomes an input to the comparison of the two build
// routes.
struct Case {
    // Held as a view with its own length so a row can contain NUL bytes. Such rows need the sv
    // suffix: a plain literal converts through its terminator and would end at the first NUL.
    std::string_view input;
    std::string_view tree;    // the whole document's shape
    std::string_view errors;  // "offset:code ..."
};

// Most cases only care about the body; B() spells out the usual frame around it.
using namespace std::literals;

// Works by joining adjacent string literals, so the argument must be a literal, or several side by
// side, and not a variable. The head is fixed as empty; rows that put something in the head, or
// give html or body attributes, write the whole shape out.
#define B(inner) "html(head,body(" inner "))"

const Case cases[] = {
    // implied elements and modes
    {"", "html(head,body)", ""},
    {"<!DOCTYPE html><p>x", "!html,html(head,body(p(\"x\")))", ""},
    {"<!-- a --><html a=1><head b=2><!-- b --></head> <body c=3>x</body> <!-- c -->",
     "<!-- a -->,html[a=1](head[b=2](<!-- b -->),\" \",body[c=3](\"x \",<!-- c -->))", ""},
    {"x</html><!-- c -->", "html(head,body(\"x\")),<!-- c -->", ""},
    {"<html a=1><body b=2><html a=9 c=3><body b=9 d=4>", "html[a=1,c=3](head,body[b=2,d=4])", ""},
    {"<title>a<b>c</title><p>", "html(head(title(\"a<b>c\")),body(p))", ""},
    {"<head><head><meta x=1><link><style>p{}</style></head>",
     "html(head(meta[x=1],link,style(\"p{}\")),body)", "6:unexpected-head"},
    {"<script>a</script>x", "html(head(script(\"a\")),body(\"x\"))", ""},
    {"<p>x<!DOCTYPE html>", B("p(\"x\")"), "4:unexpected-doctype"},
    {"<!DOCTYPE html><!DOCTYPE html>", "!html,html(head,body)", "15:unexpected-doctype"},
    {"x<head>", B("\"x\""), "1:unexpected-start-tag"},
    {"</body>x</html>y", B("\"xy\""), ""},
    // paragraphs and blocks
    {"<p>a<p>b", B("p(\"a\"),p(\"b\")"), ""},
    {"<p><div>x</div>", B("p,div(\"x\")"), ""},
    {"</p>", B("p"), ""},
    {"<p><span>x</p>y", B("p(span(\"x\")),\"y\""), ""},
    {"<div><p>x</div>y", B("div(p(\"x\")),\"y\""), ""},
    {"<div><table><tr><td><div>x</div></td></div>y",  // a table is a scope boundary
     B("div(\"y\",table(tbody(tr(td(div(\"x\"))))))"), "37:unexpected-end-tag"},
    {"<div><span>x</div>y", B("div(span(\"x\")),\"y\""), ""},
    {"<form><p>x</form>y", B("form(p(\"x\")),\"y\""), ""},
    {"<span><div>x</span>y", B("span(div(\"xy\"))"), "12:unexpected-end-tag"},
    {"<div/>x", B("div(\"x\")"), "0:non-void-html-element-start-tag-with-trailing-solidus"},
    {"<br/><hr/>", B("br,hr"), ""},
    {"x</br>", B("\"x\",br"), "1:unexpected-br-end-tag"},
    {"<image src=a>", B("img[src=a]"), "0:unexpected-image-tag"},
    {"<h1><h2>x</h1>y", B("h1,h2(\"x\"),\"y\""), ""},
    {"<h1>x</h3>y", B("h1(\"x\"),\"y\""), ""},
    {"</h2>", "html(head,body)", "0:unexpected-end-tag"},
    // lists
    {"<ul><li>a<li>b</ul>c", B("ul(li(\"a\"),li(\"b\")),\"c\""), ""},
    {"</ul>", "html(head,body)", "0:unexpected-end-tag"},
    {"</li>", "html(head,body)", "0:unexpected-end-tag"},
    {"<li>a<ul><li>b</ul>c", B("li(\"a\",ul(li(\"b\")),\"c\")"), ""},
    {"<dl><dt>a<dd>b<dt>c</dl>", B("dl(dt(\"a\"),dd(\"b\"),dt(\"c\"))"), ""},
    {"<p>a<li>b", B("p(\"a\"),li(\"b\")"), ""},
    {"<select><option>a<option>b<optgroup><option>c</select>",
     B("select(option(\"a\"),option(\"b\"),optgroup(option(\"c\")))"), ""},
    {"<button>a<button>b", B("button(\"a\"),button(\"b\")"), ""},
    // newline skipping
    {"<pre>\nx</pre>", B("pre(\"x\")"), ""},
    {"<pre><b>\nx", B("pre(b(\"x\"))"), ""},
    {"<pre>y\nx", B("pre(\"y\nx\")"), ""},
    {"<pre>\n\nx", B("pre(\"\nx\")"), ""},
    {"<textarea>\nx</textarea>", B("textarea(\"x\")"), ""},
    {"<pre>\n</pre>x", B("pre,\"x\""), ""},
    // body text appended straight to the current node, joined with its last text, or
    // not (fostered, after a newline to skip)
    {"a<!--c-->b<span>c</span>d&amp;e", B("\"a\",<!--c-->,\"b\",span(\"c\"),\"d&e\""), ""},
    {"<table>a<tr>b<td>c</table>d", B("\"ab\",table(tbody(tr(td(\"c\")))),\"d\""), ""},
    {"<b>x<table><tr><td>y</b>z</table>w", B("b(\"x\",table(tbody(tr(td(\"yz\")))),\"w\")"),
     "20:unexpected-end-tag"},
    {"<pre>\n<table>\nx</table>", B("pre(\"\nx\",table)"), ""},
    {"<pre><table>\nx</table>", B("pre(\"x\",table)"), ""},
    // character data
    {"a<!--c-->b", B("\"a\",<!--c-->,\"b\""), ""},
    {"a&amp;b<span></span>c", B("\"a&b\",span,\"c\""), ""},
    {"a\0b"sv, B("\"ab\""), "0:unexpected-null-character"},
    // NUL only in some texts, only in an attribute, only as a reference
    {"a<p>b\0c</p>d\0"sv, B("\"a\",p(\"bc\"),\"d\""),
     "4:unexpected-null-character 11:unexpected-null-character"},
    {"<p title=\"\0\">&#0;x</p>y"sv, B("p[title=\xEF\xBF\xBD](\"\xEF\xBF\xBDx\"),\"y\""),
     "13:invalid-numeric-character-reference"},
    {"a&#0;b<table>&#0;</table>"sv,
     B("\"a\xEF\xBF\xBD"
       "b\xEF\xBF\xBD\",table"),
     "1:invalid-numeric-character-reference 13:invalid-numeric-character-reference"},
    {"<plaintext>a</plaintext><b>", B("plaintext(\"a</plaintext><b>\")"), ""},
    // formatting elements and the adoption agency
    {"<b>1<i>2</b>3</i>", B("b(\"1\",i(\"2\")),i(\"3\")"), "8:misnested-formatting"},
    {"<b><p>x</b>y", B("b,p(b(\"x\"),\"y\")"), "7:misnested-formatting"},
    {"<p><b>x</p>y", B("p(b(\"x\")),b(\"y\")"), ""},
    {"<a>1<a>2", B("a(\"1\"),a(\"2\")"), ""},
    {"<a><div>x<a>y", B("a,div(a(\"x\"),a(\"y\"))"), "9:misnested-formatting"},
    {"x</b>", B("\"x\""), "1:unexpected-end-tag"},
    {"<b><div></div></b>", B("b(div)"), ""},
    {"<div><b></div></b>", B("div(b)"), "14:formatting-element-not-open"},
    {"<b>x<object><b>y</b></b></object>z",
     B("b(\"x\",object(b(\"y\")),\"z\")"),  // the marker hides the outer b
     "20:unexpected-end-tag"},
    {"<b>1<div>2<b>3</b></b>4",  // the second </b> closes the first through the div
     B("b(\"1\"),div(b(\"2\",b(\"3\")),\"4\")"), "18:misnested-formatting"},
    {"<b><b><b><b>x</b></b></b></b>", B("b(b(b(b(\"x\"))))"), ""},
    {"<p><b><b><b><b></p>x",  // only three identical entries stay listed
     B("p(b(b(b(b)))),b(b(b(\"x\")))"), ""},
    {"<p><b id=1><b id=2><b><b></p>x", B("p(b[id=1](b[id=2](b(b)))),b[id=1](b[id=2](b(b(\"x\"))))"),
     ""},
    {"<b><object><div><b><b><b><b></div>x</object>y",  // counted after the marker only
     B("b(object(div(b(b(b(b)))),b(b(b(\"x\")))),\"y\")"), ""},
    {"<i><b></i>x", B("i(b),b(\"x\")"), "6:misnested-formatting"},
    {"<b>x</i>", B("b(\"x\")"), "4:unexpected-end-tag"},
    // an end tag for the current node, the list's last entry, and for ones that are not
    {"<b><b>x</b>y</b>z", B("b(b(\"x\"),\"y\"),\"z\""), ""},
    {"<em>a<strong>b</strong>c</em>d", B("em(\"a\",strong(\"b\"),\"c\"),\"d\""), ""},
    {"<b><i>x</b>y", B("b(i(\"x\")),i(\"y\")"), "7:misnested-formatting"},
    {"<a><object><a>x</a></object>y", B("a(object(a(\"x\")),\"y\")"), "11:unexpected-end-tag"},
    // tables and foster parenting
    {"<table><tr><td>a</td></tr></table>", B("table(tbody(tr(td(\"a\"))))"), ""},
    {"<table>x<tr>", B("\"x\",table(tbody(tr))"), ""},
    {"<table> <tr>", B("table(\" \",tbody(tr))"), ""},
    {"<table><div>", B("div,table"), ""},
    {"<table><b>x</b><tr><td>y", B("b(\"x\"),table(tbody(tr(td(\"y\"))))"), ""},
    {"<table><td>a<td>b<tr><th>c</table>", B("table(tbody(tr(td(\"a\"),td(\"b\")),tr(th(\"c\"))))"),
     ""},
    {"<table><thead><tr><th>h<tbody><tr><td>d<tfoot><tr><td>f</table>",
     B("table(thead(tr(th(\"h\"))),tbody(tr(td(\"d\"))),tfoot(tr(td(\"f\"))))"), ""},
    {"<table><caption>c</caption><col><col><tr><td>x</table>",
     B("table(caption(\"c\"),colgroup(col,col),tbody(tr(td(\"x\"))))"), ""},
    {"<table><colgroup><col><tbody><tr><td>x</table>",
     B("table(colgroup(col),tbody(tr(td(\"x\"))))"), ""},
    {"<table><tr><td><table><tr><td>in</table>out</table>after",
     B("table(tbody(tr(td(table(tbody(tr(td(\"in\")))),\"out\")))),\"after\""), ""},
    {"<table></tr></td>x", B("\"x\",table"),
     "7:unexpected-table-end-tag 12:unexpected-table-end-tag"},
    {"<p><table>", B("p,table"), ""},
    {"<table><tr><td><b>x</td>y", B("\"y\",table(tbody(tr(td(b(\"x\")))))"), ""},
    {"<table><td/>x", B("table(tbody(tr(td(\"x\"))))"),
     "7:non-void-html-element-start-tag-with-trailing-solidus"},
};

TEST(TreeBuilder, Shapes) {
    for (const Case& c : cases) {
        auto result = parse(c.input, page_options);
        // ASSERT rather than EXPECT, because the lines below dereference result. A row that fails
        // to parse therefore ends the test and later rows do not run, whereas a wrong shape or
        // error list lets the loop go on.
        ASSERT_TRUE(result.has_value()) << c.input << ": " << to_string(result.error());
        EXPECT_EQ(testing::shape(result->document), c.tree) << "input: " << c.input;
        EXPECT_EQ(testing::print(result->errors), c.errors) << "input: " << c.input;
    }
}

// Common legacy markup that simplified rules would misplace or lose, with the trees
// the HTML standard builds for it, printed by dump_tree. A tree that does not open
// with the html element is the body's content, below the implied frame.
struct DumpCase {
    std::string_view input;
    std::string_view tree;
    std::string_view errors;  // "offset:code ..."
};

const DumpCase legacy_cases[] = {
    // A formatting element (or any other) fostered out of a table part ends where
    // the table's rows go on: the rows stay in the table, under an implied tbody.
    {"<table border=1><font face=Arial><tr><td>a</td><td>b</td></tr></table>", R"(
|     <font>
|       face="Arial"
|     <table>
|       border="1"
|       <tbody>
|         <tr>
|           <td>
|             "a"
|           <td>
|             "b"
)",
     ""},
    {"<table><font>x<tr><td>y</td></tr></table>z", R"(
|     <font>
|       "x"
|     <table>
|       <tbody>
|         <tr>
|           <td>
|             "y"
|     <font>
|       "z"
)",
     ""},
    {"<table><tr><font><td>a</td></font></tr></table>", R"(
|     <font>
|     <table>
|       <tbody>
|         <tr>
|           <td>
|             "a"
)",
     "27:formatting-element-not-open"},
    {"<table><div>x<tr><td>y", R"(
|     <div>
|       "x"
|     <table>
|       <tbody>
|         <tr>
|           <td>
|             "y"
)",
     ""},
    {"<table><tr><td>a<table><font><tr><td>b</table>c</table>", R"(
|     <table>
|       <tbody>
|         <tr>
|           <td>
|             "a"
|             <font>
|             <table>
|               <tbody>
|                 <tr>
|                   <td>
|                     "b"
|             <font>
|               "c"
)",
     ""},
    // A form directly in a table part stays there, empty; its end tag closes nothing.
    {"<table><form action=/s><tr><td>x</td></tr></form></table>", R"(
|     <table>
|       <form>
|         action="/s"
|       <tbody>
|         <tr>
|           <td>
|             "x"
)",
     "42:unexpected-end-tag"},
    {"<table><tr><form><td>x</td></form></tr></table>", R"(
|     <table>
|       <tbody>
|         <tr>
|           <form>
|           <td>
|             "x"
)",
     "27:unexpected-end-tag"},
    {"<table><tbody><form/></form><tr><td>x", R"(
|     <table>
|       <tbody>
|         <form>
|         <tr>
|           <td>
|             "x"
)",
     "14:non-void-html-element-start-tag-with-trailing-solidus 21:unexpected-end-tag"},
    {"<form><table><tr><td><input name=q></td></tr></table></form>x", R"(
|     <form>
|       <table>
|         <tbody>
|           <tr>
|             <td>
|               <input>
|                 name="q"
|     "x"
)",
     ""},
    // White space in a table part goes in as it is, without reopening formatting
    // elements; other text is fostered, and reopens them before the table.
    {"<p><b>Note</p><table>\n <tr><td>cell</td></tr></table>", R"(
|     <p>
|       <b>
|         "Note"
|     <table>
|       "
 "
|       <tbody>
|         <tr>
|           <td>
|             "cell"
)",
     ""},
    {"<p><i>a</p><table> <tr> <td>b</td> </tr> </table>c", R"(
|     <p>
|       <i>
|         "a"
|     <table>
|       " "
|       <tbody>
|         <tr>
|           " "
|           <td>
|             "b"
|           " "
|         " "
|     <i>
|       "c"
)",
     ""},
    {"<p><u>x</p><table><colgroup> <col></colgroup></table>", R"(
|     <p>
|       <u>
|         "x"
|     <table>
|       <colgroup>
|         " "
|         <col>
)",
     ""},
    {"<p><b>a</p><table>\n x<tr><td>c", R"(
|     <p>
|       <b>
|         "a"
|     <b>
|       "
 x"
|     <table>
|       <tbody>
|         <tr>
|           <td>
|             "c"
)",
     ""},
    // A list item's start tag closes the open item before formatting is reopened,
    // inside the new item.
    {"<ul><li><b>a</li><li>b</li><li>c</li></ul>", R"(
|     <ul>
|       <li>
|         <b>
|           "a"
|       <li>
|         <b>
|           "b"
|       <li>
|         <b>
|           "c"
)",
     ""},
    {"<ul><li><b>a<li>b<li>c</ul>", R"(
|     <ul>
|       <li>
|         <b>
|           "a"
|       <li>
|         <b>
|           "b"
|       <li>
|         <b>
|           "c"
)",
     ""},
    {"<p><b>x</p><li>y", R"(
|     <p>
|       <b>
|         "x"
|     <li>
|       <b>
|         "y"
)",
     ""},
    {"<ol><li><i>x</i><li>y</ol>", R"(
|     <ol>
|       <li>
|         <i>
|           "x"
|       <li>
|         "y"
)",
     ""},
    {"<dl><dt><b>Boo<dd>Goo", R"(
|     <dl>
|       <dt>
|         <b>
|           "Boo"
|       <dd>
|         <b>
|           "Goo"
)",
     ""},
    {"<dl><dd><i>x</dd><dt>y</dt></dl>", R"(
|     <dl>
|       <dd>
|         <i>
|           "x"
|       <dt>
|         <i>
|           "y"
)",
     ""},
    {"<dl><dt><em>a</em><dd>b</dl>", R"(
|     <dl>
|       <dt>
|         <em>
|           "a"
|       <dd>
|         "b"
)",
     ""},
    // A column group holds columns and white space; anything else ends it.
    {"<table><colgroup><col>Hello<tr><td>x", R"(
|     "Hello"
|     <table>
|       <colgroup>
|         <col>
|       <tbody>
|         <tr>
|           <td>
|             "x"
)",
     ""},
    {"<table><colgroup><col> <div>d</div><tr><td>x", R"(
|     <div>
|       "d"
|     <table>
|       <colgroup>
|         <col>
|         " "
|       <tbody>
|         <tr>
|           <td>
|             "x"
)",
     ""},
    {"<table><col>a<col>", R"(
|     "a"
|     <table>
|       <colgroup>
|         <col>
|       <colgroup>
|         <col>
)",
     ""},
    {"<table><colgroup></p>x</table>", R"(
|     <p>
|     "x"
|     <table>
|       <colgroup>
)",
     ""},
    // An abrupt comment end closes the comment at once.
    {"FOO<!-->BAZ", R"(
|     "FOO"
|     <!--  -->
|     "BAZ"
)",
     "3:abrupt-closing-of-empty-comment"},
    {"FOO<!--->BAZ", R"(
|     "FOO"
|     <!--  -->
|     "BAZ"
)",
     "3:abrupt-closing-of-empty-comment"},
    {"<p>a<!-->b<!-- c -->d", R"(
|     <p>
|       "a"
|       <!--  -->
|       "b"
|       <!--  c  -->
|       "d"
)",
     "4:abrupt-closing-of-empty-comment"},
    {"FOO<!---->BAZ<!--", R"(
|     "FOO"
|     <!--  -->
|     "BAZ"
|     <!--  -->
)",
     "13:eof-in-comment"},
    // basefont, bgsound and keygen are void: inserted, never open.
    {"<body><basefont>A", R"(
|     <basefont>
|     "A"
)",
     ""},
    {"<bgsound src=x.mid>B<p>c", R"(
| <html>
|   <head>
|     <bgsound>
|       src="x.mid"
|   <body>
|     "B"
|     <p>
|       "c"
)",
     ""},
    {"<p><keygen name=k>x</p>", R"(
|     <p>
|       <keygen>
|         name="k"
|       "x"
)",
     ""},
    {"<head><basefont><title>t</title></head>", R"(
| <html>
|   <head>
|     <basefont>
|     <title>
|       "t"
|   <body>
)",
     ""},
    {"<bgsound/><keygen/>x", R"(
| <html>
|   <head>
|     <bgsound>
|   <body>
|     <keygen>
|     "x"
)",
     ""},
};

TEST(TreeBuilder, LegacyMarkupBuildsTheStandardsTrees) {
    constexpr std::string_view frame = "| <html>\n|   <head>\n|   <body>\n";
    for (const DumpCase& c : legacy_cases) {
        auto result = parse(c.input, page_options);
        ASSERT_TRUE(result.has_value()) << c.input << ": " << to_string(result.error());
        std::string expected(c.tree.substr(1));  // past the raw string's first newline
        if (!expected.starts_with("| <html>")) expected.insert(0, frame);
        EXPECT_EQ(dump_tree(result->document), expected) << "input: " << c.input;
        EXPECT_EQ(testing::print(result->errors), c.errors) << "input: " << c.input;
    }
}

// Every token read whole and consumed, as the page's loop did before it took text
// and plain tags from the input as they stand.
std::string built_token_by_token(std::string_view text, const ParseOptions& options) {
    // The limits for errors, nodes, token bytes and attributes all come from the same options that
    // build receives, so both routes are held to the same bounds and can be compared under small
    // ones too.
    Diagnostics diagnostics(options.max_errors);
    Builder builder(dom::Document::make(options.limits()).value());
    // Set by hand because this loop drives Builder directly. It covers the whole input and is in
    // place before the first token is consumed.
    builder.page_has_nul = text.find('\0') != std::string_view::npos;
    Tokenizer tokenizer(text, options.max_token_bytes, options.max_attributes);
    Token token;
    for (;;) {
        // Taken before the read, since next moves the position on. The offset handed to consume is
        // thus where reading of this token began, not where it ended.
        const std::size_t offset = tokenizer.position();
        // The raw context is asked for again on each turn because consuming a token can change it:
        // after <title>, the "<b>" in "<title>a<b>c</title>" has to be read as text and not as a
        // tag.
        const TokenRead read = tokenizer.next(builder.raw_context(), diagnostics, token);
        // The result has two levels. An empty outer value is a failure and becomes a "#failed"
        // string, while a false inner value means the input is used up and ends the loop normally.
        if (!read) return "#failed " + to_string(read.error());
        if (!*read) break;
        // The token is moved into the builder, so its contents must not be used after this call;
        // the next read fills the same object again.
        if (auto step = builder.consume(std::move(token), diagnostics, offset); !step) {
            return "#failed " + to_string(Error(step.error()));
        }
    }
    // Input that ends early still needs its frame: the table expects html(head,body) even for an
    // empty string. This step can fail as well, and then returns the same kind of string as the
    // loop.
    if (auto body = builder.ensure_body(); !body) {
        return "#failed " + to_string(Error(body.error()));
    }
    // Braced initialisers are evaluated from left to right, so the errors are taken before
    // truncated is asked. Moving the document out leaves the builder's separate quirks member
    // readable.
    return dump_result(ParseResult{std::move(builder.document), diagnostics.take_errors(),
                                   diagnostics.truncated(), builder.quirks});
}

// The route under test, in the same text form as the loop above. Failures carry the same "#failed
// " prefix, so one string comparison covers documents, reports and errors, and a route that fails
// where the other succeeds is caught.
std::string built(std::string_view text, const ParseOptions& options) {
    auto result = build(text, options);
    return result ? dump_result(*result) : "#failed " + to_string(result.error());
}

// Text and plain tags skip the token on the way to the body rules, in tables, near
// them and in every mode: the same documents, reports and failures as tokens give.
TEST(TreeBuilder, TokensTakenFromTheInputBuildAsTokensDo) {
    std::vector<std::string> inputs;
    for (const Case& c : cases) inputs.emplace_back(c.input);
    for (const DumpCase& c : legacy_cases) inputs.emplace_back(c.input);
    inputs.insert(inputs.end(),
                  {"<table>x<tr>y<td>z</td> </tr>w</table>v", "<table><tbody> <tr><th>a</th>",
                   "<table><caption>c</caption><colgroup><col></colgroup><tr><td>d</td>",
                   "<table><div>x</div><p>y</p></table>", "<table></em></p></br></tbody></td>",
                   "a\0b<table>\0<tr>c\0</table>", "<table><image><html><body></table>",
                   "<table><td><table><td>x</td></table>y</table>z", "<title>x</title><p>a",
                   " <!-- c --> <head> <meta> </head> <p>x</body> y </html> z <p>",
                   "<pre>\nx</pre><textarea>\ny</textarea>", "<P>A</P><DIV>b</Div>"});
    std::string tables;
    for (int i = 0; i < 40; ++i) tables += "<table><tr><td><b>x<p>y</table><i>z";
    inputs.push_back(tables);
    const std::filesystem::path golden = std::filesystem::path(TAVNOR_HTML_GOLDEN_DIR) / "input";
    for (const auto& entry : std::filesystem::directory_iterator(golden)) {
        std::ifstream file(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << file.rdbuf();
        inputs.push_back(bytes.str());
    }
    ParseOptions tight = page_options;
    tight.max_nodes = 40;
    tight.max_depth = 9;
    tight.max_errors = 3;
    for (const std::string& input : inputs) {
        for (const ParseOptions& options : {page_options, tight}) {
            EXPECT_EQ(built(input, options), built_token_by_token(input, options))
                << "input: " << input;
        }
    }
}

TEST(TreeBuilder, QuirksFlag) {
    // Shadows the shape table for this test. A missing doctype, a name other than html, or a
    // doctype that comes after text gives true; letter case in the name makes no difference.
    const std::pair<std::string_view, bool> cases[] = {
        {"", true},
        {"<!DOCTYPE html>", false},
        {"<!doctype HTML>", false},
        {"<!doctype html5>", true},
        {"<!DOCTYPE html foo>", true},  // forced by the doctype's report
        {"x<!DOCTYPE html>", true},     // too late to count
    };
    // value() throws when the parse failed, so a failure ends this test rather than comparing a
    // default flag.
    for (auto [input, quirks] : cases) {
        EXPECT_EQ(parse(input, page_options).value().quirks, quirks) << input;
    }
}

}  // namespace
}  // namespace tavnor::html
