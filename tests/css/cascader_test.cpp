// The Cascader against the plain computation: every element's style and error and
// the matching steps must be the same whether identical siblings share a style and
// equal inputs reuse a built one or not, on pages built to tempt reuse where it
// would be wrong.
#include "css/walk/cascader.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "css/cascade/cascaded.h"
#include "css/sheets/user_agent_sheet.h"
#include "css/walk/packed_priorities.h"
#include "html/parser.h"
#include "tree_builder.h"

namespace tavnor::css {
namespace {

const MediaEnv page_env{
    .width = 1390, .height = 806, .dark = true, .print = false, .reduced_motion = false};

// Every element's result, computed in document order from its parent's.
struct Walk {
    std::vector<std::expected<ComputedStyle, Error>> results;
    CascadeCounts counts;
};

// Prepared::compute, one element at a time: the reference.
std::vector<std::expected<ComputedStyle, Error>> plain_walk(const Prepared& prepared,
                                                            const dom::Document& document,
                                                            const Interaction& interaction) {
    std::vector<std::expected<ComputedStyle, Error>> out;
    std::unordered_map<dom::NodeId, ComputedStyle> styles;
    const auto order = document.preorder(document.root());
    for (dom::NodeId id : *order) {
        const dom::Node* node = document.find(id);
        if (node->kind.element() == nullptr) continue;
        auto up = styles.find(*node->parent);
        out.push_back(prepared.compute(document, id, up == styles.end() ? nullptr : &up->second,
                                       interaction));
        styles.emplace(id, out.back() ? *out.back() : ComputedStyle{});
    }
    return out;
}

Walk cascader_walk(const Prepared& prepared, const dom::Document& document,
                   const Interaction& interaction, StyleReuse reuse) {
    Walk walk;
    std::unordered_map<dom::NodeId, ComputedStyle> styles;
    Cascader cascader(prepared, document, interaction, reuse);
    const auto order = document.preorder(document.root());
    for (dom::NodeId id : *order) {
        const dom::Node* node = document.find(id);
        if (node->kind.element() == nullptr) continue;
        auto up = styles.find(*node->parent);
        walk.results.push_back(cascader.compute(id, up == styles.end() ? nullptr : &up->second));
        styles.emplace(id, walk.results.back() ? *walk.results.back() : ComputedStyle{});
    }
    walk.counts = cascader.counts();
    return walk;
}

std::string describe(const std::expected<ComputedStyle, Error>& result) {
    if (!result) return "#failed " + std::string(to_string(result.error()));
    std::string out;
    for (const auto& [name, value] : result->values)
        out += std::string(name) + ": " + std::string(value) + "; ";
    for (const auto& [name, value] : result->custom)
        out += std::string(name) + ": " + std::string(value) + "; ";
    return out;
}

// Compares the three walks element by element and the steps of the two cascaders.
void expect_same_walks(const Prepared& prepared, const dom::Document& document,
                       const Interaction& interaction, const Walk& reused, const char* name) {
    const auto reference = plain_walk(prepared, document, interaction);
    const Walk unshared = cascader_walk(prepared, document, interaction, StyleReuse::None);
    ASSERT_EQ(reused.results.size(), reference.size()) << name;
    for (std::size_t i = 0; i < reference.size(); ++i) {
        EXPECT_EQ(describe(unshared.results[i]), describe(reference[i]))
            << name << " element " << i;
        EXPECT_EQ(describe(reused.results[i]), describe(reference[i])) << name << " element " << i;
    }
    EXPECT_EQ(reused.counts.match_steps, unshared.counts.match_steps) << name;
    EXPECT_EQ(unshared.counts.shared_with_sibling + unshared.counts.reused, 0u) << name;
}

// A page's body under the given sheets, walked by a reusing Cascader and checked
// against the plain and the unshared walks; what the Cascader reused is returned.
CascadeCounts reusing_walk_of_page(const Stylesheet& user_agent, std::string_view author_text,
                                   std::string_view body, const char* name) {
    auto parsed = html::parse("<!doctype html><body>" + std::string(body), html::page_options);
    if (!parsed) {
        ADD_FAILURE() << name << ": the page does not parse";
        return {};
    }
    const Stylesheet author = *parse(author_text, sheet_limits);
    const CascadeSheet sheets[] = {{&user_agent, Origin::UserAgent}, {&author, Origin::Author}};
    const Prepared prepared(sheets, page_env);
    const dom::Document& document = parsed->document;
    const Walk reused = cascader_walk(prepared, document, {}, StyleReuse::SiblingsAndMemo);
    expect_same_walks(prepared, document, {}, reused, name);
    return reused.counts;
}

struct PageCase {
    const char* name;
    const char* sheet;
    const char* body;
    bool some_shared;  // identical siblings that may share
};

TEST(Cascader, ReuseGivesThePlainResultsOnPagesOfNearIdenticalSiblings) {
    const PageCase cases[] = {
        {"plain identical siblings", ".a { color: red } div span { margin: 2px }",
         "<div><span class=a>1</span><span class=a>2</span> <span class=a>3</span></div>", true},
        {"nth-child", "li:nth-child(2n+1) { color: red } li { margin: 1px }",
         "<ul><li>a<li>b<li>c<li>d</ul>", false},
        {"first and last child", "p:first-child { color: red } p:last-child { margin: 3px }",
         "<div><p>a</p><p>b</p><p>c</p></div>", false},
        {"next sibling", "p + p { color: blue } p { margin: 1px }",
         "<div><p>a</p><p>b</p><p>c</p></div>", false},
        {"subsequent sibling inside :is", ":is(h2 ~ p) { color: blue }",
         "<div><p>a</p><h2>t</h2><p>b</p><p>c</p></div>", false},
        {"sibling combinator further left", "h2 + p + p { color: blue }",
         "<div><h2>t</h2><p>a</p><p>b</p><p>c</p></div>", false},
        {"empty", "p:empty { color: red }", "<div><p></p><p>x</p><p></p></div>", false},
        {"not first child", "p:not(:first-child) { color: red }",
         "<div><p>a</p><p>b</p><p>c</p></div>", false},
        {"structural on an ancestor only", "li:nth-child(2) span { color: red }",
         "<ul><li><span>a</span><span>b</span></li><li><span>c</span><span>d</span></li></ul>",
         true},
        {"custom properties from different parents",
         ".a { --x: 1px } .b { --x: 2px } span { width: var(--x); color: var(--y, red) }",
         "<div class=a><span>1</span><span>2</span></div><div class=b><span>3</span></div>"
         "<div class=a><span>4</span></div>",
         true},
        {"var() under shared, own and nested custom properties",
         ":root { --w: 3px; --v: var(--w) } .own { --w: 5px } p { width: var(--w, 1px);"
         " margin: var(--v) var(--missing, 2px) } em { padding: var(--nope) }"
         " .loop { --a: var(--b); --b: var(--a) } .loop p { width: var(--a, 7px) }",
         "<div><p>1</p><p class=own>2</p><em>3</em><div class=own><p>4</p><em>5</em></div>"
         "<div class=loop><p>6</p></div><p>7</p><p>8</p></div>",
         true},
        {"inherited values from different parents", ".a { color: red } .b { color: blue }",
         "<div class=a><em>1</em></div><div class=b><em>2</em></div><div class=a><em>3</em></div>",
         true},
        {"declarations that repeat what the element starts with",
         ".a { color: red; margin: 2px } .b { color: red } .c { color:  red  } .d { color: inherit "
         "}"
         " .e { margin: 2px } .f { display: inline } .g { display: block } .h { color: initial }"
         " .i { color: RED } .j { --x: red; color: red }",
         "<div class=a><span class=b>1</span><span>2</span><span class=c>3</span>"
         "<span class=d>4</span><span class=e>5</span><span class='b e'>6</span>"
         "<span class=f>7</span><span class=g>8</span><span class=h>9</span><em class=b>10</em>"
         "<em>11</em><b class=i>12</b><b class=j>13</b></div>"
         "<div><span class=b>14</span><span>15</span><span class=f>16</span></div>",
         false},
        {"values that repeat the start through selector lists, var(), keywords and importance",
         ".a { color: red; display: block } .k, .l { color: red } p, .l { display: inline }"
         " .v { --r: red; color: var(--r) } .n { color: unset } .u { display: unset }"
         " .q { color: red !important } .s { display:inline } .t { display: inline !important }",
         "<div class=a><p class=k>1</p><p class=l>2</p><p class=v>3</p><p class=n>4</p>"
         "<p class=u>5</p><p class=q>6</p><span class=s>7</span><span class=t>8</span>"
         "<span class='k s'>9</span><p class=l>10</p></div>"
         "<div><p class=k>11</p><p class='v q'>12</p><span class=u>13</span></div>",
         false},
        {"style attributes", "span { margin: 1px }",
         "<div><span style='color: red'>1</span><span style='color: red'>2</span>"
         "<span style='color: blue'>3</span></div>",
         false},
        {"attributes tell siblings apart", "[title=x] { color: red }",
         "<div><span title=x>1</span><span title=y>2</span><span title=x>3</span></div>", true},
        {"attributes alike but for a middle byte, a name or a count",
         "[title=abcdefghijkl] { color: red } [lang] { margin: 1px } [dir] { padding: 1px }",
         "<div><span title=abcdefghijkl>1</span><span title=abcdefXhijkl>2</span>"
         "<span title=abcdefghijkl>3</span><b lang=x>4</b><b dir=x>5</b><b lang=x>6</b>"
         "<i lang=x>7</i><i lang=x dir=x>8</i><i lang=x>9</i></div>",
         true},
        {"identical siblings apart",
         ".a { color: red } div span { margin: 2px } em { padding: 1px }",
         "<div><span class=a>1</span><em>x</em><span class=a>2</span><em>y</em>"
         "<span class=a>3</span><b>z</b><i>w</i><span class=a>4</span></div>",
         true},
        {"an element like its parent's earlier sibling, under a style equal to its parent's",
         "div div { color: red }",
         "<section><div>1</div><div><div>2</div></div><div><p><div>3</div></p></div></section>",
         true},
        {"identical siblings apart after a sibling combinator",
         "em + span { color: red } span { margin: 2px }",
         "<div><span>1</span><em>x</em><span>2</span><b>y</b><span>3</span></div>", false},
        {"identical siblings apart under a structural rule",
         "span:nth-of-type(2) { color: red } div > span { margin: 2px }",
         "<div><span>1</span><em>x</em><span>2</span><b>y</b><span>3</span></div>", false},
        {"failing computation shared", "span { width: var(a) }",
         "<div><span>1</span><span>2</span></div>", true},
        {"winners by importance, specificity and order",
         "p { color: red !important; margin: 1px } #x { color: blue; margin: 2px }"
         ".a.b { padding: 1px } .a { padding: 2px; padding: 3px } p { display: inline }"
         "div p.a { padding: 4px } p, .b { border-width: 1px } .b, p { border-width: 2px }",
         "<div><p id=x class='a b'>1</p><p class=a>2</p><p class='b a'>3</p><p>4</p></div>", false},
        {"one name declared again and again in rules of odd and even lengths",
         ".a { margin: 1px; margin: 2px; margin: 3px } .b { padding: 1px; color: red; padding: 2px;"
         " padding: 3px; color: blue } .c { margin: 4px } .d { margin: 5px; padding: 5px }"
         " .e { color: green; color: red; color: blue; color: green }",
         "<div><p class=a>1</p><p class='a b'>2</p><p class='b c'>3</p><p class='d a'>4</p>"
         "<p class='e b'>5</p><p class='c d e'>6</p><p class='a b c d e'>7</p></div>",
         false},
    };
    const Stylesheet ua = *parse(user_agent_sheet(), sheet_limits);
    for (const PageCase& c : cases) {
        const CascadeCounts counts = reusing_walk_of_page(ua, c.sheet, c.body, c.name);
        EXPECT_EQ(counts.shared_with_sibling > 0, c.some_shared) << c.name;
    }
}

// A selector of 1,100 classes has a specificity too large to pack with the others:
// the winners are then chosen by comparing priorities whole, with the same result.
TEST(Cascader, WinnersOfSpecificitiesTooLargeToPack) {
    std::string many;
    for (int i = 0; i < 1100; ++i) many += ".a";
    const std::string sheet = "p" + many +
                              " { color: blue; margin: 1px }\n.a.a { color: red }\n"
                              "p { margin: 2px !important; padding: 1px } p.a { padding: 2px }";
    auto parsed = html::parse(
        "<!doctype html><body><div><p class=a>1</p><p class=a>2</p>"
        "<p>3</p></div>",
        html::page_options);
    ASSERT_TRUE(parsed.has_value());
    const Stylesheet author = *parse(sheet, sheet_limits);
    const CascadeSheet sheets[] = {{&author, Origin::Author}};
    const Prepared prepared(sheets, page_env);
    const dom::Document& document = parsed->document;
    const Walk reused = cascader_walk(prepared, document, {}, StyleReuse::SiblingsAndMemo);
    expect_same_walks(prepared, document, {}, reused, "large specificity");
    ASSERT_EQ(reused.results.size(), 7u);  // html, head, body, div and the three p
    EXPECT_EQ(reused.results[4]->get("color"), "blue");
    EXPECT_EQ(reused.results[4]->get("margin"), "2px");
    EXPECT_EQ(reused.results[4]->get("padding"), "2px");
    EXPECT_EQ(reused.results[6]->get("padding"), "1px");
}

// Sheets naming more than 64 properties keep the names present in several words,
// per declaration instead of per rule: the winners, by importance, specificity
// and order, on names in the first word and beyond it, are the plain ones.
TEST(Cascader, WinnersOfSheetsNamingMoreThanSixtyFourProperties) {
    std::string sheet;
    for (int i = 0; i < 70; ++i) {
        // Appended piece by piece: GCC 12 warns falsely on chains of + here.
        std::string name = "x";
        name += std::to_string(10 + i);
        for (const char* part : {".a { ", ": a; color: red } .b { ", ": b !important }\np.a { ",
                                 ": c; margin: 1px } p { "}) {
            sheet += part;
            sheet += name;
        }
        sheet += ": d; zoom: 1 }\n";
    }
    sheet += ".b { zoom: 2; color: blue } div p { zoom: 3 }";
    auto parsed = html::parse(
        "<!doctype html><body><div><p class=a>1</p><p class=b>2</p><p class='a b'>3</p>"
        "<p>4</p><span class=a>5</span></div><p class=b>6</p>",
        html::page_options);
    ASSERT_TRUE(parsed.has_value());
    const Stylesheet ua = *parse(user_agent_sheet(), sheet_limits);
    const Stylesheet author = *parse(sheet, sheet_limits);
    const CascadeSheet sheets[] = {{&ua, Origin::UserAgent}, {&author, Origin::Author}};
    const Prepared prepared(sheets, page_env);
    ASSERT_GT(prepared.declared_names.size(), 64u);
    const dom::Document& document = parsed->document;
    const Walk reused = cascader_walk(prepared, document, {}, StyleReuse::SiblingsAndMemo);
    expect_same_walks(prepared, document, {}, reused, "more than 64 names");
    ASSERT_EQ(reused.results.size(), 10u);  // html, head, body, div, four p, span, p
    EXPECT_EQ(reused.results[6]->get("x79"), "b");
    EXPECT_EQ(reused.results[4]->get("x79"), "c");
    EXPECT_EQ(reused.results[7]->get("zoom"), "3");
    EXPECT_EQ(reused.results[9]->get("zoom"), "2");
}

// A style attribute joins the sheets' winners and goes through the winners' memo:
// against the plain computation for importance on both sides (the user-agent
// sheet's !important above everything), names repeated in one attribute, names
// no sheet declares, custom properties and var(), keywords, empty and unreadable
// attributes, and the same text under different parents and rules.
TEST(Cascader, StyleAttributesJoinTheSheetsWinners) {
    struct Case {
        const char* name;
        const char* user_agent;
        const char* author;
        const char* body;
    };
    const Case cases[] = {
        {"importance", "p { color: gray !important; margin: 1px } div { display: block }",
         "p { color: red !important; margin: 2px !important } .a { padding: 1px }",
         "<div><p style='color: green; margin: 3px !important; padding: 2px'>1</p>"
         "<p class=a style='color: green; margin: 3px !important; padding: 2px'>2</p>"
         "<p style='padding: 2px !important'>3</p><p class=a style='padding: 2px'>4</p></div>"},
        {"names repeated in one attribute", "p { margin: 1px }", ".a { color: red }",
         "<div><p style='color: red !important; color: blue; margin: 1px; margin: 2px'>1</p>"
         "<p class=a style='color: blue; color: green'>2</p>"
         "<p style='color: red !important; color: blue; margin: 1px; margin: 2px'>3</p></div>"},
        {"names no sheet declares", "p { margin: 1px }", ".a { color: red }",
         "<div><p style='zoom: 2; color: blue'>1</p><p class=a style='zoom: 2'>2</p>"
         "<p class=a style='color: blue'>3</p></div>"},
        {"custom properties and var()", "p { margin: 1px }",
         ":root { --x: 1px } p { width: var(--x); padding: var(--y, 4px) } .a { --y: 2px }",
         "<div class=a><p style='--x: 5px'>1</p><p style='width: var(--x, 3px)'>2</p>"
         "<p style='--y: 6px; margin: var(--y)'>3</p><p style='width: var(x)'>4</p></div>"
         "<div><p style='--x: 5px'>5</p><p style='width: var(--x, 3px)'>6</p></div>"},
        {"keywords under different parents", "p { margin: 1px }",
         ".a { color: red; margin: 7px } .b { color: blue }",
         "<div class=a><p style='color: inherit; margin: inherit'>1</p>"
         "<p style='color: initial; margin: unset'>2</p></div>"
         "<div class=b><p style='color: inherit; margin: inherit'>3</p>"
         "<p style='color: initial; margin: unset'>4</p></div>"},
        {"empty and unreadable attributes", "p { margin: 1px }", ".a { color: red }",
         "<div><p style=''>1</p><p class=a style='color:'>2</p><p style='}{'>3</p>"
         "<p class=a>4</p><p style=''>5</p></div>"},
    };
    for (const Case& c : cases) {
        const Stylesheet ua = *parse(c.user_agent, sheet_limits);
        const CascadeCounts counts = reusing_walk_of_page(ua, c.author, c.body, c.name);
        EXPECT_GT(counts.reused, 0u) << c.name;
    }
}

// The memos know a parent by its lineage (inherited values and custom
// properties), so cousins under parents that differ only in other values share
// styles; a style whose build read another of the parent's values (`inherit` on a
// property that is not inherited, declared or given by var()) must not be shared
// by lineage. Parents below differ in width, margin or an unknown property only.
TEST(Cascader, StylesKeptByTheParentsLineageOnlyWhenTheyReadNoMore) {
    struct Case {
        const char* name;
        const char* sheet;
        const char* body;
        bool some_reused;  // cousins meet in the memos
    };
    const Case cases[] = {
        {"inherit on properties that are not inherited",
         ".w1 { width: 10px; margin: 1px; foo: a } .w2 { width: 20px; margin: 2px; foo: b }"
         " .k { width: inherit } .m { margin: inherit; color: red } .f { foo: inherit }",
         "<div class=w1><p class=k>1</p><p class=m>2</p><p class=f>3</p></div>"
         "<div class=w2><p class=k>4</p><p class=m>5</p><p class=f>6</p></div>"
         "<div class=w1><p class=k>7</p><p class=m>8</p></div>",
         true},
        {"inherit given by var()",
         ":root { --a: inher } .w1 { width: 10px } .w2 { width: 20px }"
         " .k { width: var(--missing, inherit) } .j { width: var(--a)it; color: blue }",
         "<div class=w1><p class=k>1</p><p class=j>2</p></div>"
         "<div class=w2><p class=k>3</p><p class=j>4</p></div>",
         false},
        {"what the lineage holds",
         ".w1 { width: 10px } .w2 { width: 20px; --x: 2px }"
         " .w3 { width: 30px; color: red } p { height: var(--x, 1px); color: inherit }"
         " .u { width: unset; color: unset }",
         "<div class=w1><p>1</p><p class=u>2</p></div><div class=w2><p>3</p><p class=u>4</p>"
         "</div><div class=w3><p>5</p><p class=u>6</p></div><div class=w1><p>7</p></div>",
         true},
        {"custom properties with var() in the parent",
         ".w1 { width: 10px; --y: var(--z, 3px) } .w2 { width: 20px; --y: var(--z, 3px) }"
         " .k { width: var(--y) } .i { width: var(--nope, inherit) }",
         "<div class=w1><p class=k>1</p><p class=i>2</p></div>"
         "<div class=w2><p class=k>3</p><p class=i>4</p></div>",
         true},
    };
    const Stylesheet ua = *parse(user_agent_sheet(), sheet_limits);
    for (const Case& c : cases) {
        const CascadeCounts counts = reusing_walk_of_page(ua, c.sheet, c.body, c.name);
        EXPECT_EQ(counts.reused > 0, c.some_reused) << c.name;
    }
}

TEST(Cascader, HoveredSiblingIsNotShared) {
    testing::TreeBuilder tree;
    const dom::NodeId html = tree.element(tree.root(), "html");
    const dom::NodeId div = tree.element(html, "div");
    std::vector<dom::NodeId> spans;
    for (int i = 0; i < 3; ++i) spans.push_back(tree.element(div, "span", {{"class", "a"}}));
    const Stylesheet author = *parse("span:hover { color: red } .a { margin: 1px }", sheet_limits);
    const CascadeSheet sheets[] = {{&author, Origin::Author}};
    const Prepared prepared(sheets, page_env);
    Interaction interaction;
    interaction.hovered.insert(spans[1]);
    const Walk reused =
        cascader_walk(prepared, tree.document(), interaction, StyleReuse::SiblingsAndMemo);
    expect_same_walks(prepared, tree.document(), interaction, reused, "hover");
    ASSERT_EQ(reused.results.size(), 5u);
    EXPECT_EQ(reused.results[3]->get("color"), "red");
    EXPECT_EQ(reused.results[4]->get("color"), "#000000");
}

// A Cascader takes over the storage of the thread's last walk's memos and
// interning tables, never their contents. Lineages and results are numbered from
// the start of every walk, so a walk over a page whose root differs would find the
// last walk's entries under its own numbers if any were left: walks one after
// another, side by side (element by element in turn), on another thread and after
// a page large enough to be let go must each give the plain results.
TEST(Cascader, WalksTakeOverTheLastWalksStorageButNoneOfItsResults) {
    const Stylesheet author = *parse(
        ".a { color: red } .b { color: blue } p { margin: 1px } .a p { padding: 1px }"
        " .b p { width: var(--w, 2px) } .b { --w: 3px }",
        sheet_limits);
    const CascadeSheet sheets[] = {{&author, Origin::Author}};
    const Prepared prepared(sheets, page_env);
    auto page = [](const char* root_class, int paragraphs) {
        auto tree = std::make_unique<testing::TreeBuilder>();
        const dom::NodeId html = tree->element(tree->root(), "html", {{"class", root_class}});
        const dom::NodeId body = tree->element(html, "body");
        for (int i = 0; i < paragraphs; ++i) tree->element(tree->element(body, "div"), "p");
        return tree;
    };
    const auto red = page("a", 3);
    const auto blue = page("b", 3);
    const auto large = page("b", 3000);
    const auto expected_red = plain_walk(prepared, red->document(), {});
    const auto expected_blue = plain_walk(prepared, blue->document(), {});
    using Results = std::vector<std::expected<ComputedStyle, Error>>;
    auto expect_plain = [&](const Walk& walk, const Results& expected, const char* name) {
        ASSERT_EQ(walk.results.size(), expected.size()) << name;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(describe(walk.results[i]), describe(expected[i])) << name << " element " << i;
        }
    };
    auto walk = [&](testing::TreeBuilder& tree) {
        return cascader_walk(prepared, tree.document(), {}, StyleReuse::SiblingsAndMemo);
    };
    expect_plain(walk(*red), expected_red, "first walk");
    expect_plain(walk(*blue), expected_blue, "after the red page");
    expect_plain(walk(*red), expected_red, "after the blue page");
    {
        // Side by side: the first takes the thread's storage, the second starts
        // empty; both give back when they end.
        const Interaction nothing{};
        Cascader first(prepared, blue->document(), nothing);
        Cascader second(prepared, red->document(), nothing);
        const auto first_order = *blue->document().preorder(blue->document().root());
        const auto second_order = *red->document().preorder(red->document().root());
        ASSERT_EQ(first_order.size(), second_order.size());
        std::unordered_map<dom::NodeId, ComputedStyle> first_styles, second_styles;
        Walk first_walk, second_walk;
        for (std::size_t i = 0; i < first_order.size(); ++i) {
            for (auto [cascader, id, tree, styles, out] :
                 {std::tuple{&first, first_order[i], blue.get(), &first_styles, &first_walk},
                  std::tuple{&second, second_order[i], red.get(), &second_styles, &second_walk}}) {
                const dom::Node* node = tree->document().find(id);
                if (node->kind.element() == nullptr) continue;
                auto up = styles->find(*node->parent);
                out->results.push_back(
                    cascader->compute(id, up == styles->end() ? nullptr : &up->second));
                styles->emplace(id, out->results.back() ? *out->results.back() : ComputedStyle{});
            }
        }
        expect_plain(first_walk, expected_blue, "side by side, first");
        expect_plain(second_walk, expected_red, "side by side, second");
    }
    expect_plain(walk(*red), expected_red, "after two walks side by side");
    std::thread([&] {
        expect_plain(walk(*blue), expected_blue, "on another thread");
        expect_plain(walk(*red), expected_red, "on another thread, second");
    }).join();
    expect_plain(walk(*large), plain_walk(prepared, large->document(), {}), "large page");
    expect_plain(walk(*blue), expected_blue, "after the large page");
    expect_plain(walk(*red), expected_red, "after the large and the blue pages");
}

// A caller may give an element a parent style other than the one the Cascader
// handed the parent element (a copy with a value changed): the Cascader must then
// know the parent by what it is given, not by what it handed out. Every other
// element here is given its parent's style with the colour changed, in the reusing
// walk and in the plain one alike.
TEST(Cascader, ParentStylesOtherThanTheOnesHandedOut) {
    auto parsed = html::parse(
        "<!doctype html><body><div><p>1</p><p>2</p></div><div><p>3</p><p>4</p></div>"
        "<section><p>5</p><div><p>6</p></div></section><div><p>7</p><p>8</p></div>",
        html::page_options);
    ASSERT_TRUE(parsed.has_value());
    const dom::Document& document = parsed->document;
    const Stylesheet ua = *parse(user_agent_sheet(), sheet_limits);
    const Stylesheet author = *parse("p { margin: 1px } div p { padding: 2px }", sheet_limits);
    const CascadeSheet sheets[] = {{&ua, Origin::UserAgent}, {&author, Origin::Author}};
    const Prepared prepared(sheets, page_env);
    const Interaction nothing{};
    Cascader cascader(prepared, document, nothing);
    std::unordered_map<dom::NodeId, ComputedStyle> reused, plain;
    std::size_t element = 0;
    const auto order = document.preorder(document.root());
    for (dom::NodeId id : *order) {
        const dom::Node* node = document.find(id);
        if (node->kind.element() == nullptr) continue;
        auto given = [&](const std::unordered_map<dom::NodeId, ComputedStyle>& styles) {
            auto up = styles.find(*node->parent);
            std::optional<ComputedStyle> out;
            if (up == styles.end()) return out;
            out = up->second;
            if (element % 2 == 1) out->values.set("color", "teal");
            return out;
        };
        const std::optional<ComputedStyle> reused_parent = given(reused);
        const std::optional<ComputedStyle> plain_parent = given(plain);
        auto from_cascader = cascader.compute(id, reused_parent ? &*reused_parent : nullptr);
        auto from_plain =
            prepared.compute(document, id, plain_parent ? &*plain_parent : nullptr, {});
        EXPECT_EQ(describe(from_cascader), describe(from_plain)) << "element " << element;
        reused.emplace(id, from_cascader ? *from_cascader : ComputedStyle{});
        plain.emplace(id, from_plain ? *from_plain : ComputedStyle{});
        ++element;
    }
    EXPECT_GT(cascader.counts().reused + cascader.counts().shared_with_sibling, 0u);
}

// The sheet cascaded over html and one element `name` with id x and classes a and
// b, checked against the plain walks; the walk with reuse.
Walk walk_one_under_html(const char* sheet, const char* name) {
    testing::TreeBuilder tree;
    const dom::NodeId html = tree.element(tree.root(), "html");
    tree.element(html, name, {{"id", "x"}, {"class", "a b"}});
    const Stylesheet author = *parse(sheet, sheet_limits);
    const CascadeSheet sheets[] = {{&author, Origin::Author}};
    const Prepared prepared(sheets, page_env);
    const Walk reused = cascader_walk(prepared, tree.document(), {}, StyleReuse::SiblingsAndMemo);
    expect_same_walks(prepared, tree.document(), {}, reused, sheet);
    return reused;
}

// A rule found under one of the element's own features is charged its call and
// each of its tests, also when it is that feature's test alone and answered
// without running it.
TEST(Cascader, StepsOfRulesFoundUnderTheElementsOwnFeatures) {
    struct Case {
        const char* sheet;
        const char* name;  // of the one element under html
        std::uint64_t steps;
    };
    const Case cases[] = {
        {".a { margin: 1px }", "p", 2},
        {"#x { margin: 1px }", "p", 2},
        {"p { margin: 1px }", "P", 2},
        {".a.b { margin: 1px }", "p", 3},
        {".a { margin: 1px } #x { margin: 2px } p { color: red } .a.b { padding: 1px }", "p", 9},
        {"html p { margin: 1px } .b { margin: 2px }", "p", 7},  // call, p, move, call, html; .b
        {".c { margin: 1px } div { margin: 2px }", "p", 0},
    };
    for (const Case& c : cases) {
        const Walk reused = walk_one_under_html(c.sheet, c.name);
        EXPECT_EQ(reused.counts.match_steps, c.steps) << c.sheet;
        ASSERT_EQ(reused.results.size(), 2u);
        EXPECT_EQ(reused.results[1]->get("margin") != "0", c.steps != 0) << c.sheet;
    }
}

// One-compound rules of plain tests are answered without a matcher call, charged
// the call, a step per test and, for an argument of :not, :is or :where, its call
// and a step per test of it until one fails; html is charged too where the rule is
// not under a feature of the p.
TEST(Cascader, StepsOfOneCompoundRulesAnsweredWithoutACall) {
    struct Case {
        const char* sheet;
        std::uint64_t steps;
        bool p_matches;
    };
    const Case cases[] = {
        {"p:not(.c) { margin: 1px }", 5, true},
        {"p:not(.a) { margin: 1px }", 5, false},
        {"p:not(.a.c) { margin: 1px }", 6, true},
        {".b:is(p) { margin: 1px }", 5, true},
        {"*:not(#x).a { margin: 1px }", 5, false},
        {":root { margin: 1px }", 4, false},
        {"[id]:not(.z) { margin: 1px }", 2 + 5, true},  // html ends at [id]
        {":where(#x) { margin: 1px }", 8, true},
        // html: the call and two tests of three steps each; p: the call and the first.
        {":not(p):not(.z) { margin: 1px }", 11, false},
    };
    for (const Case& c : cases) {
        const Walk reused = walk_one_under_html(c.sheet, "p");
        EXPECT_EQ(reused.counts.match_steps, c.steps) << c.sheet;
        ASSERT_EQ(reused.results.size(), 2u);
        EXPECT_EQ(reused.results[1]->get("margin") != "0", c.p_matches) << c.sheet;
    }
}

// Rules with equal selectors are matched once per element and the others charged
// the same steps, until what is left is less than that: the twin that runs out
// must end where the plain matcher ends. `section span` costs the span 302 steps
// (the call, its own test and three for each of the 100 ancestors passed).
TEST(Cascader, TwinSelectorsAreChargedAsIfEachWereMatched) {
    struct Case {
        int twins;
        std::uint64_t steps;
        bool cheap_rule_ran;
    };
    const Case cases[] = {
        {1, 302 + 2, true},
        {10, 10 * 302 + 2, true},
        {3311, 3311 * 302 + 2, true},  // 1,000,000 is 3,311 times 302 and 78
        {3312, max_element_match_steps, false},
        {3400, max_element_match_steps, false},
    };
    testing::TreeBuilder tree;
    dom::NodeId at = tree.element(tree.element(tree.element(tree.root(), "html"), "section"), "p");
    for (int i = 0; i < 98; ++i) at = tree.element(at, "div");
    tree.element(at, "span");
    for (const Case& c : cases) {
        std::string text;
        for (int i = 0; i < c.twins; ++i) text += "section span { margin: 1px }\n";
        text += "span { color: red }\n";
        const Stylesheet author = *parse(text, sheet_limits);
        const CascadeSheet sheets[] = {{&author, Origin::Author}};
        const Prepared prepared(sheets, page_env);
        const Walk reused =
            cascader_walk(prepared, tree.document(), {}, StyleReuse::SiblingsAndMemo);
        expect_same_walks(prepared, tree.document(), {}, reused, "twins");
        EXPECT_EQ(reused.counts.match_steps, c.steps) << c.twins;
        ASSERT_EQ(reused.results.size(), 102u);
        ASSERT_TRUE(reused.results.back().has_value());
        EXPECT_EQ(reused.results.back()->get("margin"), "1px") << c.twins;
        EXPECT_EQ(reused.results.back()->get("color") == "red", c.cheap_rule_ran) << c.twins;
    }
}

// A rule answered from its one word (a fixed number of steps whatever it answers)
// when fewer steps are left than it takes must run out where the plain matcher
// does, and one that fits must be charged exactly its steps. The twins leave 78 of
// the element's steps, each filler (`span`, the anchor's test alone) takes two, and
// `span:not(.z)` five; one before the fillers leaves an odd number, so the anchor's
// test alone meets a single step left.
TEST(Cascader, OneWordAnswersAtTheEndOfTheElementsSteps) {
    struct Case {
        int fillers;
        const char* last;  // the rule after them
        std::uint64_t steps;
        bool last_ran;
        const char* before = "";  // a rule between the twins and the fillers
    };
    constexpr std::uint64_t twins = 3311 * 302;
    const Case cases[] = {
        {36, "span:not(.z)", twins + 36 * 2 + 5, true},          // six left
        {37, "span:not(.z)", max_element_match_steps, false},    // four left
        {38, "span", max_element_match_steps, true},             // two left, two taken
        {39, "span", max_element_match_steps, false},            // none left
        {37, "span:not(span)", max_element_match_steps, false},  // four left, of five
        {0, "span:not(.z)", twins + 5, true},
        {36, "span", max_element_match_steps, false, "span:not(.z)"},  // one left
        {35, "span", twins + 5 + 35 * 2 + 2, true, "span:not(.z)"},    // three left
    };
    testing::TreeBuilder tree;
    dom::NodeId at = tree.element(tree.element(tree.element(tree.root(), "html"), "section"), "p");
    for (int i = 0; i < 98; ++i) at = tree.element(at, "div");
    tree.element(at, "span");
    for (const Case& c : cases) {
        std::string text;
        for (int i = 0; i < 3311; ++i) text += "section span { margin: 1px }\n";
        if (*c.before != '\0') {
            text += c.before;
            text += " { border-width: 1px }\n";
        }
        for (int i = 0; i < c.fillers; ++i) text += "span { padding: 1px }\n";
        text += c.last;
        text += " { color: red }\n";
        const Stylesheet author = *parse(text, sheet_limits);
        const CascadeSheet sheets[] = {{&author, Origin::Author}};
        const Prepared prepared(sheets, page_env);
        const Walk reused =
            cascader_walk(prepared, tree.document(), {}, StyleReuse::SiblingsAndMemo);
        expect_same_walks(prepared, tree.document(), {}, reused, c.last);
        EXPECT_EQ(reused.counts.match_steps, c.steps) << c.fillers << " " << c.last;
        ASSERT_EQ(reused.results.size(), 102u);
        ASSERT_TRUE(reused.results.back().has_value());
        EXPECT_EQ(reused.results.back()->get("color") == "red", c.last_ran)
            << c.fillers << " " << c.last;
    }
}

// Ten rules that each spend their whole budget on a span under 100 divs (whose
// section ancestor passes the ancestor filter but has no div child) use up the
// element's steps, so the cheap rule after them never gets to match. A shared
// sibling must end the same way and be charged the same steps.
TEST(Cascader, StepBudgetRunningOutInARunOfIdenticalSiblings) {
    testing::TreeBuilder tree;
    dom::NodeId at = tree.element(tree.element(tree.element(tree.root(), "html"), "section"), "p");
    for (int i = 0; i < 100; ++i) at = tree.element(at, "div");
    for (int i = 0; i < 4; ++i) tree.element(at, "span", {{"class", "s"}});
    tree.element(at, "span", {{"class", "s"}, {"title", "other"}});
    tree.element(at, "span", {{"class", "s"}});
    tree.element(at, "span", {{"class", "s"}});

    std::string text;
    for (int i = 0; i < 10; ++i) text += "section > div div div span { margin: 1px }\n";
    text += "span { color: red }\n";
    const Stylesheet author = *parse(text, sheet_limits);
    const CascadeSheet sheets[] = {{&author, Origin::Author}};
    const Prepared prepared(sheets, page_env);

    const Walk reused = cascader_walk(prepared, tree.document(), {}, StyleReuse::SiblingsAndMemo);
    expect_same_walks(prepared, tree.document(), {}, reused, "budget");
    ASSERT_EQ(reused.results.size(), 110u);
    for (std::size_t i = 103; i < 110; ++i) {
        ASSERT_TRUE(reused.results[i].has_value());
        EXPECT_EQ(reused.results[i]->get("color"), "#000000") << i;  // the cheap rule never ran
    }
    // Three of the first run, and both of the last, which find the first run's
    // span before the other one.
    EXPECT_EQ(reused.counts.shared_with_sibling, 5u);
    EXPECT_GE(reused.counts.match_steps, 7 * max_element_match_steps);
}

// The winners loop compares packed keys instead of priorities: for every two
// declarations of one name the keys must order as their priorities do, over
// origins, importance, specificities, selector lists and order. A specificity past
// the packed bits leaves the keys out, and the winners are then chosen by priority.
TEST(Cascader, PackedKeysOrderAsPriorities) {
    std::string many_classes = "p";
    for (int i = 0; i < 1100; ++i) many_classes += ".a";
    struct Case {
        const char* name;
        std::string sheet;
        bool packed;
    };
    const Case cases[] = {
        {"origins, importance, specificity and order",
         "p, .a, #b, div > p.a { color: red; margin: 1px !important; color: green }\n"
         "#b.a { color: blue !important } p { margin: 2px } * { color: gray; zoom: 2 }\n"
         ".a .a { zoom: 3 !important; margin: 3px }",
         true},
        {"a specificity past the packed bits",
         many_classes + " { color: red } #b { color: blue } p.a { margin: 1px }", false},
    };
    auto parsed =
        html::parse("<!doctype html><body><div><p class=a id=b>1</p><p class=a>2</p><p>3</p></div>",
                    html::page_options);
    ASSERT_TRUE(parsed.has_value());
    const Stylesheet ua = *parse(user_agent_sheet(), sheet_limits);
    for (const Case& c : cases) {
        const Stylesheet author = *parse(c.sheet, sheet_limits);
        const CascadeSheet sheets[] = {{&ua, Origin::UserAgent}, {&author, Origin::Author}};
        const Prepared prepared(sheets, page_env);
        const PackedPriorities keys = pack_priorities(
            prepared.rules, prepared.declarations, prepared.total, prepared.declared_names.size());
        EXPECT_EQ(keys.packed, c.packed) << c.name;
        if (keys.packed) {
            ASSERT_EQ(keys.rule_spans.size(), prepared.rules.size()) << c.name;
            // Each key with the priority it stands for, grouped by name.
            std::vector<std::vector<std::pair<std::uint64_t, Priority>>> by_name(
                prepared.declared_names.size());
            for (std::uint32_t r = 0; r < prepared.rules.size(); ++r) {
                const PreparedRule& rule = prepared.rules[r];
                const PackedPriorities::RuleSpan& span = keys.rule_spans[r];
                ASSERT_EQ(span.count, rule.declaration_count) << c.name;
                for (std::uint32_t i = 0; i < span.count; ++i) {
                    const PackedPriorities::DeclarationKey& key = keys.keys[span.first + i];
                    const std::uint32_t index = keys.declaration_of_key[span.first + i];
                    ASSERT_EQ(index, rule.first_declaration + i) << c.name;
                    const PreparedDeclaration& d = prepared.declarations[index];
                    EXPECT_EQ(key.rule, r) << c.name;
                    EXPECT_EQ(key.name_rank, d.name_rank) << c.name;
                    if (keys.one_word) {
                        EXPECT_NE(span.ranks >> d.name_rank & 1, 0u) << c.name;
                    }
                    by_name[d.name_rank].emplace_back(key.key, sheet_priority(rule, d, i));
                }
            }
            for (const auto& same_name : by_name) {
                for (const auto& [key_a, priority_a] : same_name) {
                    for (const auto& [key_b, priority_b] : same_name) {
                        ASSERT_EQ(key_a <=> key_b, priority_a <=> priority_b) << c.name;
                    }
                }
            }
        }
        const Walk reused =
            cascader_walk(prepared, parsed->document, {}, StyleReuse::SiblingsAndMemo);
        expect_same_walks(prepared, parsed->document, {}, reused, c.name);
    }
}

// The winners' memo keys a winner by its canonical declaration, numbered with the
// packed keys through a hash of the value's edge bytes: it must be the first
// declaration of the same name and value text, whatever the hash confuses (values
// alike at both ends, one value under several names, spacing and case).
TEST(Cascader, CanonicalDeclarationsAreTheFirstOfTheirNameAndValue) {
    const char* sheets_text[] = {
        "p { margin: 1px 2px 3px 4px 5px 6px; padding: 1px 2px 3px 4px 5px 6px }\n"
        "p.a { margin: 1px 2px 9px 4px 5px 6px; margin: 1px 2px 3px 4px 5px 6px }\n"
        "div p { padding: 1px 2px 3px 4px 5px 6px; margin: 1px 2px 9px 4px 5px 6px }",
        "p, div { color: red; background-color: red } .a { color: RED; color:  red }\n"
        "#b { color: red; --x: red; --y: red } p { --x: red; color: var(--x) }",
    };
    auto parsed =
        html::parse("<!doctype html><body><div><p class=a id=b>1</p><p class=a>2</p><p>3</p></div>",
                    html::page_options);
    ASSERT_TRUE(parsed.has_value());
    const Stylesheet ua = *parse(user_agent_sheet(), sheet_limits);
    for (const char* text : sheets_text) {
        const Stylesheet author = *parse(text, sheet_limits);
        const CascadeSheet sheets[] = {{&ua, Origin::UserAgent}, {&author, Origin::Author}};
        const Prepared prepared(sheets, page_env);
        const PackedPriorities keys = pack_priorities(
            prepared.rules, prepared.declarations, prepared.total, prepared.declared_names.size());
        ASSERT_TRUE(keys.packed) << text;
        ASSERT_EQ(keys.canonical.size(), prepared.declarations.size()) << text;
        for (std::uint32_t i = 0; i < prepared.declarations.size(); ++i) {
            const PreparedDeclaration& d = prepared.declarations[i];
            std::uint32_t first = 0;
            while (prepared.declarations[first].name != d.name ||
                   prepared.declarations[first].value != d.value) {
                ++first;
            }
            EXPECT_EQ(keys.canonical[i], first) << text << ": " << d.name << ": " << d.value;
        }
        const Walk reused =
            cascader_walk(prepared, parsed->document, {}, StyleReuse::SiblingsAndMemo);
        expect_same_walks(prepared, parsed->document, {}, reused, text);
    }
}

}  // namespace
}  // namespace tavnor::css
