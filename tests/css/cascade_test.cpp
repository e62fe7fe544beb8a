// The cascade: priorities, inline styles, inheritance, keywords, custom properties
// and preparation, on small documents built through the dom API.
#include "css/cascade/cascade.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "css/cascade/properties.h"
#include "css/sheets/user_agent_sheet.h"
#include "tree_builder.h"

namespace tavnor::css {
namespace {

using testing::TreeBuilder;

// The media tests rest on this width: `min-width: 1390px` still matches and `min-width: 1391px`
// does not. With `print` false, rules inside `@media print` take no part.
const MediaEnv page_env{
    .width = 1390, .height = 806, .dark = true, .print = false, .reduced_motion = false};

// A parse failure is recorded against the running test with the sheet's text, and an empty sheet
// is returned so the test carries on instead of throwing.
Stylesheet sheet(std::string_view text) {
    auto parsed = parse(text, sheet_limits);
    EXPECT_TRUE(parsed.has_value()) << text;
    return parsed.value_or(Stylesheet{});
}

// html > body > p#x (with the given style attribute) > span: computes the chain and
// returns the requested element's style.
struct Page {
    // The sheets are parsed into members, not locals, because `style_of` hands their addresses to
    // `Prepared` on every call. The node ids are filled in the body, parent before child, since
    // each `element` call needs its parent's id.
    explicit Page(std::string author, std::string ua = "", std::string style = "")
        : user_agent(sheet(ua)), author_sheet(sheet(author)) {
        html = tree.element(tree.root(), "html");
        body = tree.element(html, "body");
        // Without style text the p gets no `style` attribute at all, rather than an empty one.
        if (style.empty()) {
            p = tree.element(body, "p", {{"id", "x"}, {"class", "a b"}});
        } else {
            p = tree.element(body, "p", {{"id", "x"}, {"class", "a b"}, {"style", style}});
        }
        span = tree.element(p, "span");
    }

    // Prepares both sheets afresh on each call, then computes html, body, p and span in turn, each
    // from its parent's finished style. An error in an ancestor therefore comes back as the result
    // for any element below it.
    std::expected<ComputedStyle, Error> style_of(dom::NodeId target) {
        CascadeSheet sheets[] = {{&user_agent, Origin::UserAgent}, {&author_sheet, Origin::Author}};
        Prepared prepared(sheets, page_env);
        std::optional<ComputedStyle> parent;
        for (dom::NodeId id : {html, body, p, span}) {
            // Only html is computed with a null parent. `parent` is overwritten after the call has
            // returned, so the style it points to stays intact while it is read.
            auto computed = prepared.compute(tree.document(), id, parent ? &*parent : nullptr, {});
            // The error test must come before the move below, which dereferences `computed`.
            if (id == target || !computed) return computed;
            parent = std::move(*computed);
        }
        // Reached when `target` is none of the four elements, after all of them have been computed
        // without error.
        return std::unexpected(Error::InvalidNode);
    }
    // Flattens the three outcomes into one string so the tables can compare them: a failed
    // computation gives "error ...", an absent property "(none)", and a present but empty value
    // stays the empty string. The value is copied because `style` dies on return.
    std::string get(dom::NodeId target, std::string_view property) {
        auto style = style_of(target);
        if (!style) return "error " + std::string(to_string(style.error()));
        auto value = style->get(property);
        return value ? std::string(*value) : "(none)";
    }

    Stylesheet user_agent, author_sheet;
    TreeBuilder tree;
    dom::NodeId html, body, p, span;
};

// Taken together the rows fix this ladder for one property, strongest first: important user-agent,
// important inline, important author, normal inline, normal author, normal user-agent. Within one
// origin specificity decides, and then the later declaration.
TEST(Cascade, ImportanceOriginsInlineAndOrder) {
    struct Case {
        const char* author;
        const char* ua;
        const char* style;
        const char* expected;
    };
    // Origin is weighed before specificity: the author's plain `p` beats the user agent's
    // `#x.a.b`. In a selector list the strongest selector that matches counts, so `p, #x { color:
    // red }` beats a later `p`. An id outweighs a type with two classes, hence red for `#x`
    // against `p.a.b`. A rule for `p::before` leaves the p itself at the starting `#000000`.
    const Case cases[] = {
        {"p { color: red } #x { color: blue }", "", "color: green", "green"},
        {"p { color: red } #x { color: blue !important }", "", "color: green", "blue"},
        {"#x { color: blue !important }", "", "color: green !important", "green"},
        {"#x { color: blue !important }", "p { color: gray !important }", "color: green !important",
         "gray"},
        {".a { color: red } .b { color: blue }", "", "", "blue"},
        {".b { color: blue } .a { color: red }", "", "", "red"},
        {"", "p { color: red }", "", "red"},
        {"p { color: blue }", "#x.a.b { color: red }", "", "blue"},
        {"#x { color: red } p.a.b { color: blue }", "", "", "red"},
        {"p { color: red; color: blue }", "", "", "blue"},
        {"p, #x { color: red } p { color: blue }", "", "", "red"},
        {"p { color: red }", "", "color: blue; color: green", "green"},
        {"p { color: red }", "", "color: {", "red"},  // a broken attribute is ignored
        {"a, p::before { color: red }", "", "", "#000000"},
        {"@media print { p { color: red } } @media (min-width: 1390px) { p { margin: 1px } }", "",
         "", "#000000"},
    };
    for (const Case& c : cases) {
        Page page(c.author, c.ua, c.style);
        EXPECT_EQ(page.get(page.p, "color"), c.expected) << c.author << " | " << c.style;
    }
    // Both rules sit in one sheet and differ by a single pixel of `min-width`, so this shows that
    // the bound is inclusive. The padding read back is the value every style starts with.
    Page media(
        "@media (min-width: 1390px) { p { margin: 1px } } @media (min-width: 1391px) { p { "
        "padding: 1px } }");
    EXPECT_EQ(media.get(media.p, "margin"), "1px");
    EXPECT_EQ(media.get(media.p, "padding"), "0");
}

// Each row reads one property on the p and on the span inside it, to show what crosses from parent
// to child. "(none)" marks properties such as `margin-left`, `bottom` and `float`, which are
// absent from a style until something sets them, while `width` and `margin` start with a value.
TEST(Cascade, InheritanceKeywordsAndPhysicalNames) {
    struct Case {
        const char* author;
        const char* property;
        const char* on_p;
        const char* on_span;
    };
    // Logical names are stored under physical ones: `margin-inline-start` is read back as
    // `margin-left`. Property names are matched without regard to case, but value text keeps its
    // case, and so `INHERIT` is an ordinary value. Trimming also covers the wide space U+3000, so
    // the last row does inherit 5px. `inherit` on html has no parent to read and gives the
    // starting colour.
    const Case cases[] = {
        {"p { color: red; width: 10px }", "color", "red", "red"},
        {"p { color: red; width: 10px }", "width", "10px", "auto"},
        {"p { margin-inline-start: 5px }", "margin-left", "5px", "(none)"},
        {"p { margin: 1px 2px }", "margin", "1px 2px", "0"},
        {"p { inset-block-end: 3px; block-size: 4px }", "bottom", "3px", "(none)"},
        {"html { color: inherit }", "color", "#000000", "#000000"},
        {"p { width: 7px } span { width: inherit }", "width", "7px", "7px"},
        {"p { display: unset }", "display", "inline", "inline"},
        {"p { display: initial }", "display", "inline", "inline"},
        {"p { color: red } span { color: initial }", "color", "red", "#000000"},
        {"p { color: red } span { color: unset }", "color", "red", "red"},
        {"p { float: left } span { float: inherit }", "float", "left", "left"},
        {"span { float: inherit }", "float", "(none)", "(none)"},
        {"p { float: left; float: initial }", "float", "(none)", "(none)"},
        {"p { list-style-type: square }", "list-style-type", "square", "square"},
        {"p { Color: RED }", "color", "RED", "RED"},
        // Near the keywords: only the exact, trimmed words are keywords.
        {"p { color: red } span { color: \t inherit \n}", "color", "red", "red"},
        {"p { color: red } span { color: INHERIT }", "color", "red", "INHERIT"},
        {"p { width: 7px } span { width: inherits }", "width", "7px", "inherits"},
        {"p { width: 7px } span { width: initia1 }", "width", "7px", "initia1"},
        {"p { display: unsets }", "display", "unsets", "inline"},
        {"p { display:  unset  }", "display", "inline", "inline"},
        {"p { width: 5px } span { width: \u3000inherit }", "width", "5px", "5px"},
    };
    for (const Case& c : cases) {
        Page page(c.author);
        EXPECT_EQ(page.get(page.p, c.property), c.on_p) << c.author;
        EXPECT_EQ(page.get(page.span, c.property), c.on_span) << c.author;
    }
}

// Two lookups answer the same question, `is_inherited` and the flag in the property table, and
// they must agree for each of these names.
TEST(Cascade, InheritedPropertiesAreExactlyTheFourteen) {
    const char* inherited[] = {"color",          "cursor",         "visibility",  "direction",
                               "text-align",     "font-family",    "font-size",   "font-style",
                               "font-weight",    "line-height",    "white-space", "word-spacing",
                               "letter-spacing", "list-style-type"};
    for (const char* name : inherited) {
        EXPECT_TRUE(is_inherited(name)) << name;
        // The first operand guards the dereference in the second when the name is not in the
        // table.
        EXPECT_TRUE(find_property(name) && find_property(name)->inherited) << name;
    }
    // Near misses: `colors` extends an inherited name and `font` is the beginning of several.
    // `--x` is refused here although custom properties do pass to children, since they are kept in
    // a map of their own.
    for (const char* name :
         {"display", "width", "margin", "opacity", "colors", "font", "--x", ""}) {
        EXPECT_FALSE(is_inherited(name)) << name;
    }
}

// After the copy is made, one entry is overwritten, one erased and one added. Each of these kinds
// of change must leave the original as it was.
TEST(PropertyMapCopies, ShareUntilOneOfThemChanges) {
    PropertyMap original;
    original.set("width", "1px");
    original.set("color", "red");
    PropertyMap copy = original;
    copy.set("width", "2px");
    copy.erase("color");
    copy.set("a", "b");
    EXPECT_EQ(original.get("width"), "1px");
    EXPECT_EQ(original.get("color"), "red");
    EXPECT_EQ(copy.get("width"), "2px");
    EXPECT_FALSE(copy.contains("color"));
    std::vector<std::string> names;
    for (const auto& [name, value] : copy) names.push_back(name);
    // Iteration goes by name, not by insertion: `a` was set last and comes out first.
    EXPECT_EQ(names, (std::vector<std::string>{"a", "width"}));
    EXPECT_NE(original, copy);
    PropertyMap empty;
    // A map that never held an entry must still be iterable and comparable.
    EXPECT_EQ(empty.begin(), empty.end());
    EXPECT_EQ(empty, PropertyMap{});
}

// Entries are kept sorted by name, so adding or erasing one shifts those behind it. Here `width`
// goes from position 1 to 2 when the unknown name is put in front, and back to 1 when `color` is
// erased. A read by id has to follow these moves, and a read of the erased property must find
// nothing rather than its neighbour.
TEST(PropertyMapIds, KnownPropertiesReadByIdMatchReadsByName) {
    PropertyMap map;
    map.set("width", "1px");
    map.set("color", "red");
    map.set("a-name-no-table-knows", "x");  // moves both known entries
    map.erase("color");
    EXPECT_EQ(map.get(property_id("width")), "1px");
    EXPECT_FALSE(map.get(property_id("color")).has_value());
    EXPECT_EQ(property_id("a-name-no-table-knows"), unknown_property);

    // Past the positions a slot can hold, reads by id still find the entry.
    std::vector<std::string> names;
    // Starting at 1000000 gives every number seven digits, so the names are already in sorted
    // order, and all of them come before `width`. That puts `width` at position 70,000.
    for (int i = 0; i < 70000; ++i)
        names.push_back(std::string("a").append(std::to_string(1000000 + i)));
    std::vector<PropertyMap::Entry> entries;
    // `names` is complete before the first entry is made from it, so its strings no longer move
    // through growth of the vector.
    for (const std::string& name : names) entries.emplace_back(name, "v");
    entries.emplace_back("width", "2px");
    PropertyMap big(std::move(entries), {});
    EXPECT_EQ(big.get(property_id("width")), "2px");
    EXPECT_EQ(big.get("width"), "2px");
    // `height` is a known property that this map lacks. The read by id must report it missing even
    // in a map of this size.
    EXPECT_FALSE(big.get(property_id("height")).has_value());
}

// With no rules at all, the span's style holds just the starting values. The count changes
// whenever a property gains or loses a default.
TEST(Cascade, StartsFromTheDefaults) {
    Page page("");
    auto style = page.style_of(page.span);
    ASSERT_TRUE(style.has_value());
    EXPECT_EQ(style->values.size(), 23u);
    EXPECT_EQ(style->get("font-size"), "16px");
    EXPECT_EQ(style->get("box-sizing"), "content-box");
    EXPECT_FALSE(style->get("top").has_value());  // has an initial value, not a default
    EXPECT_TRUE(style->custom.empty());
}

// A `var()` that cannot be resolved and has no fallback does not fail the element. The declaration
// then acts like `unset`: `width` returns to `auto`, while the inherited `color` takes the
// parent's red.
TEST(Cascade, CustomPropertiesAndVar) {
    struct Case {
        const char* author;
        const char* property;  // on the span
        const char* expected;
    };
    // In the cycle row `--a` and `--b` need each other, so both become invalid and the fallback
    // 3px is used. Custom names are case-sensitive, so `--C` does not find `--c`. Spaces are
    // trimmed from a finished value but not inside it: the fallback ` 9px` keeps its space within
    // `calc( 9px * 2)`. Keywords count after substitution too: the fallback `inherit` takes the
    // parent's `auto`.
    const Case cases[] = {
        {"span { --a: 1px; width: var(--a) }", "width", "1px"},
        {"span { width: var(--b, 2px) }", "width", "2px"},
        {"span { width: var(--b) }", "width", "auto"},
        {"p { color: red } span { color: var(--b) }", "color", "red"},
        {"span { --a: var(--b); --b: var(--a); width: var(--a, 3px) }", "width", "3px"},
        {"p { --Case: 4px } span { width: var(--Case) }", "width", "4px"},
        {"p { --c: 4px } span { width: var(--C, 5px) }", "width", "5px"},
        {"p { --c: 4px } span { --c: inherit; width: var(--c) }", "width", "4px"},
        {"p { --c: 4px } span { --c: initial; width: var(--c, 6px) }", "width", "6px"},
        {"span { --k: inherit; width: var(--k, 7px) }", "width", "7px"},
        {"p { --w: initial } span { width: var(--w, 8px) }", "width", "8px"},
        {"span { --a: var(--b, 9px); --c: calc(var(--a) * 2); width: var(--c) }", "width",
         "calc( 9px * 2)"},
        {"span { --x: inherit; width: var(--x, inherit) }", "width", "auto"},
        {"span { --e:; width: var(--e) }", "width", ""},  // an empty substitution is a value
    };
    for (const Case& c : cases) {
        Page page(c.author);
        EXPECT_EQ(page.get(page.span, c.property), c.expected) << c.author;
    }

    // Members of a cycle are left out of the computed map altogether, not stored as empty, and a
    // custom property outside the cycle keeps its value.
    Page cycle("span { --a: var(--b); --b: var(--a); --ok: 1 }");
    auto style = cycle.style_of(cycle.span);
    ASSERT_TRUE(style.has_value());
    EXPECT_FALSE(style->custom.contains("--a"));
    EXPECT_FALSE(style->custom.contains("--b"));
    EXPECT_EQ(style->custom.get("--ok"), "1");
}

// Names that no sheet declares are kept apart from the sheets' ranked ones; past a
// few of them they are found by name. Later declarations still win ties and an
// important one still beats a later normal one.
TEST(Cascade, StyleAttributesOfManyUndeclaredNames) {
    // Eighty distinct names, `--u0` to `--u39` and `x-0` to `x-39`. Only `--u1` and `x-2` also
    // occur in the sheet.
    std::string style;
    for (int i = 0; i < 40; ++i) {
        style += "--u" + std::to_string(i) + ": " + std::to_string(i) + "; ";
        style += "x-" + std::to_string(i) + ": " + std::to_string(i) + "; ";
    }
    // Each name here is declared a second time, at the end: a plain repeat replaces the early
    // value, while `!important` holds against the normal declaration after it, so `x-7` stays 70.
    style +=
        "--u3: late; --u5: first !important; --u5: second; x-7: 70 !important; x-7: 71; "
        "--u39: inherit";
    Page page("p { --u1: sheet; x-2: sheet !important }", "", style);
    auto computed = page.style_of(page.p);
    ASSERT_TRUE(computed.has_value());
    EXPECT_EQ(computed->custom.get("--u0"), "0");
    EXPECT_EQ(computed->custom.get("--u1"), "1");  // inline beats the sheet
    EXPECT_EQ(computed->custom.get("--u3"), "late");
    EXPECT_EQ(computed->custom.get("--u5"), "first");
    EXPECT_FALSE(computed->custom.contains("--u39"));  // inherit without a parent value
    // Forty custom names were declared and `--u39` drops out. The sheet's `--u1` is the same name
    // as the inline one and adds nothing.
    EXPECT_EQ(computed->custom.size(), 39u);
    // The reverse of `--u1`: the sheet's declaration is important and beats the normal inline
    // value.
    EXPECT_EQ(computed->get("x-2"), "sheet");
    EXPECT_EQ(computed->get("x-7"), "70");
    EXPECT_EQ(computed->get("x-38"), "38");
}

// Some faults make the whole element fail instead of dropping one declaration. They are a
// malformed `var()`, references nested too deeply and a value that grows too large.
TEST(Cascade, ErrorsFailTheElement) {
    struct Case {
        std::string author;
        Error expected;
    };
    // Seventy links, each needing the next: `--v0` reads `--v1`, and so on to `--v69`, which reads
    // the undeclared `--v70`. The expected error is the nesting limit, not an unresolved
    // reference.
    std::string chain = "span {";
    for (int i = 0; i < 70; ++i)
        chain += " --v" + std::to_string(i) + ": var(--v" + std::to_string(i + 1) + ");";
    chain += " }";
    // A short sheet with a huge result: `--d0` has 8 characters and each level holds the one below
    // twice, so `--d1` has 16, `--d2` 32 and `--d20` would have 8 times 2^20, or 8,388,608. Only
    // 20 levels are used, so size is the limit that is met and not depth.
    std::string doubling = "span { --d0: xxxxxxxx;";
    for (int i = 1; i <= 20; ++i) {
        std::string below = "var(--d" + std::to_string(i - 1) + ")";
        doubling += " --d" + std::to_string(i) + ": " + below + below + ";";
    }
    doubling += " }";
    // `var(a)` is a syntax error because its argument lacks the two leading dashes. The second row
    // shows that this fails the element even when the fault is in a custom property that nothing
    // reads.
    const Case cases[] = {
        {"span { width: var(a) }", Error::Syntax},
        {"span { --bad: var(x) }", Error::Syntax},
        {chain, Error::NestingLimit},
        {doubling, Error::ValueLimit},
    };
    for (const Case& c : cases) {
        Page page(c.author);
        auto style = page.style_of(page.span);
        // Stops the test here because reading `error()` from a result that holds a value is
        // undefined.
        ASSERT_FALSE(style.has_value()) << c.author;
        EXPECT_EQ(style.error(), c.expected) << c.author;
    }
    // The parent of a failing element is unaffected.
    Page page("span { width: var(a) }");
    // `style_of` returns at the p, before the span and its faulty declaration are computed.
    EXPECT_TRUE(page.style_of(page.p).has_value());
}

// Only elements can be computed one by one. The document root and text nodes are refused by
// `compute`, yet `compute_styles` has an entry for both.
TEST(Cascade, InvalidNodesAndDocumentStyles) {
    Page page("p { color: red }");
    Prepared prepared(page_origins(std::span<const Stylesheet>(&page.author_sheet, 1)), page_env);
    EXPECT_EQ(prepared.compute(page.tree.document(), page.tree.root(), nullptr, {}).error(),
              Error::InvalidNode);
    // The text node is added after `prepared` was built, which is fine because preparation takes
    // the sheets and the environment but not the document.
    auto text = page.tree.text(page.p, "hi");
    EXPECT_EQ(prepared.compute(page.tree.document(), text, nullptr, {}).error(),
              Error::InvalidNode);

    // The user-agent sheet comes first and the author's second. The checks below need both:
    // `block` and the 8px margin come from the first, red from the second.
    std::vector<Stylesheet> sheets{sheet(user_agent_sheet()), sheet("p { color: red }")};
    Prepared full(page_origins(sheets), page_env);
    auto styles = compute_styles(full, page.tree.document(), {});
    EXPECT_EQ(styles.at(page.p).get("color"), "red");
    EXPECT_EQ(styles.at(page.p).get("display"), "block");
    EXPECT_EQ(styles.at(text).get("color"), "red");  // text nodes copy their parent
    EXPECT_EQ(styles.at(page.body).get("margin"), "8px");
    EXPECT_EQ(styles.at(page.span).get("color"), "red");
    // The root has an entry, since `at` would throw otherwise, but with no values in it.
    EXPECT_TRUE(styles.at(page.tree.root()).values.empty());
}

TEST(Cascade, ValuesOutliveTheirSheetsAndParents) {
    // Computed values point into the text they came from rather than copying it:
    // the sheets' declarations, the style attribute, var() results, the parent.
    TreeBuilder tree;
    dom::NodeId html = tree.element(tree.root(), "html");
    dom::NodeId p = tree.element(
        html, "p", {{"style", "font-family: an-inline-family-name; --v: a-custom-value-text"}});
    dom::NodeId span = tree.element(p, "span");
    // Declared outside the block so that it outlives all it was computed from except the tree.
    std::optional<ComputedStyle> kept;
    {
        // The sheet, the prepared rules and the p's style are held by pointers so that each can be
        // destroyed at a chosen moment while `kept` lives on.
        auto author = std::make_unique<Stylesheet>(
            sheet("p { color: rgb(10, 20, 30); word-spacing: var(--v) }"
                  " span { a-property-no-table-knows: a-long-declared-value }"));
        CascadeSheet sheets[] = {{author.get(), Origin::Author}};
        auto prepared = std::make_unique<Prepared>(sheets, page_env);
        auto root_style = prepared->compute(tree.document(), html, nullptr, {});
        ASSERT_TRUE(root_style.has_value());
        auto p_style = std::make_unique<ComputedStyle>(
            prepared->compute(tree.document(), p, &*root_style, {}).value());
        kept = prepared->compute(tree.document(), span, p_style.get(), {}).value();
        // The parent's style goes first, then the prepared rules, then the sheet they were built
        // from. From here on `kept` must hold on to any text it still points into.
        p_style.reset();
        prepared.reset();
        author.reset();
    }
    // Each check covers another source: the colour is inherited from a sheet rule, the font family
    // from the style attribute, the word spacing from a `var()` result. The unknown property comes
    // from the span's own rule and `--v` from the parent's custom properties.
    EXPECT_EQ(kept->get("color"), "rgb(10, 20, 30)");
    EXPECT_EQ(kept->get("font-family"), "an-inline-family-name");
    EXPECT_EQ(kept->get("word-spacing"), "a-custom-value-text");
    EXPECT_EQ(kept->get("a-property-no-table-knows"), "a-long-declared-value");
    EXPECT_EQ(kept->custom.get("--v"), "a-custom-value-text");
}

// A rule's order is the number of declarations counted before it, over all sheets. `a` has two, so
// `[hidden]` gets 2 and `#i` gets 3. The list `.c, div` becomes two rules that share order 4 and
// one declaration. The print rule and `b::after` are left out and not counted, so `*` gets 5, and
// its two declarations bring the total to 7.
TEST(Cascade, PreparationOrdersAndIndexesRules) {
    Stylesheet ua = sheet("a{x:1;y:2} [hidden]{z:3}");
    Stylesheet author = sheet("#i{x:1} .c, div{x:2} @media print{p{x:3}} b::after{x:4} *{x:5;y:6}");
    CascadeSheet sheets[] = {{&ua, Origin::UserAgent}, {&author, Origin::Author}};
    Prepared prepared(sheets, page_env);
    ASSERT_EQ(prepared.rules.size(), 6u);
    std::vector<std::uint64_t> orders;
    for (const PreparedRule& rule : prepared.rules) orders.push_back(rule.order);
    EXPECT_EQ(orders, (std::vector<std::uint64_t>{0, 2, 3, 4, 4, 5}));
    EXPECT_EQ(prepared.total, 7u);
    // Copies the indices found into a vector so that they can be compared with the expected
    // positions in `prepared.rules`.
    auto bucket = [&](FeatureKind kind, std::string_view name) {
        auto rules = prepared.buckets.find(kind, feature_hash(kind, name), name);
        return std::vector<std::uint32_t>(rules.begin(), rules.end());
    };
    EXPECT_EQ(bucket(FeatureKind::Id, "i"), std::vector<std::uint32_t>{2});
    EXPECT_EQ(bucket(FeatureKind::Class, "c"), std::vector<std::uint32_t>{3});
    EXPECT_EQ(bucket(FeatureKind::Type, "div"), std::vector<std::uint32_t>{4});
    // Type names are found whatever their case, while class names must match exactly. The kinds
    // are also kept apart: `i` is known as an id and not as a class.
    EXPECT_EQ(bucket(FeatureKind::Type, "DIV"), std::vector<std::uint32_t>{4});
    EXPECT_EQ(bucket(FeatureKind::Type, "a"), std::vector<std::uint32_t>{0});
    EXPECT_TRUE(bucket(FeatureKind::Class, "i").empty());
    EXPECT_TRUE(bucket(FeatureKind::Class, "C").empty());
    // `[hidden]` and `*` name no id, class or type to be filed under, so they go into the list
    // without a key.
    EXPECT_EQ(prepared.universal, (std::vector<std::uint32_t>{1, 5}));
    EXPECT_EQ(prepared.rules[1].origin, Origin::UserAgent);
    EXPECT_EQ(prepared.rules[5].origin, Origin::Author);
}

TEST(Cascade, MatchingWorkPerElementIsBounded) {
    // Every rule explores the combinations of the span's div ancestors and fails at
    // "div > p" (the p's parent is html): 19,999 of them would be two billion steps.
    std::string hostile;
    for (int i = 0; i < 19999; ++i) hostile += "div > p div div div span { width: 1px }\n";
    // The cheap rule has to come first: matching work is spent in rule order, and the rules behind
    // it use up the element's allowance.
    Stylesheet author = sheet("span { color: red }\n" + hostile);
    TreeBuilder tree;
    auto at = tree.element(tree.element(tree.root(), "html"), "p");
    for (int i = 0; i < 100; ++i) at = tree.element(at, "div");
    auto span = tree.element(at, "span");
    CascadeSheet sheets[] = {{&author, Origin::Author}};
    Prepared prepared(sheets, page_env);
    auto style = prepared.compute(tree.document(), span, nullptr, {});
    ASSERT_TRUE(style.has_value());
    EXPECT_EQ(style->get("color"), "red");  // tested first, within the budget
    // These rules cannot match however long the search goes on, as no div stands above the p. The
    // bound therefore keeps the run time down and does not alter the result.
    EXPECT_EQ(style->get("width"), "auto");
}

TEST(Cascade, OversizedSelectorListsAreDropped) {
    std::string huge;
    // With the `p` that follows, the list has one selector more than `max_prepared_selectors`.
    for (std::size_t i = 0; i < max_prepared_selectors; ++i) huge += "b,";
    Stylesheet author = sheet(huge + "p { color: red } p, i { margin: 1px }");
    CascadeSheet sheets[] = {{&author, Origin::Author}};
    Prepared prepared(sheets, page_env);
    // Both rules come from `p, i`. The long list is dropped whole, including its `p`, instead of
    // being cut to the limit.
    ASSERT_EQ(prepared.rules.size(), 2u);
    EXPECT_EQ(prepared.rules[0].order, 0u);  // the dropped rule's declaration is not counted
    EXPECT_EQ(prepared.total, 1u);
}

// No section exists above the 100 divs, so the first rule can never match. Whatever is spent on
// finding that out, the plain `span` rule after it must still be tested and apply.
TEST(Cascade, DeepDescendantRuleDoesNotApply) {
    Stylesheet author = sheet("section div div div span { color: red } span { width: 1px }");
    TreeBuilder tree;
    auto at = tree.element(tree.root(), "html");
    for (int i = 0; i < 100; ++i) at = tree.element(at, "div");
    auto span = tree.element(at, "span");
    CascadeSheet sheets[] = {{&author, Origin::Author}};
    Prepared prepared(sheets, page_env);
    auto style = prepared.compute(tree.document(), span, nullptr, {});
    ASSERT_TRUE(style.has_value());
    // With no parent style given and no matching colour rule, the span keeps the starting colour.
    EXPECT_EQ(style->get("color"), "#000000");
    EXPECT_EQ(style->get("width"), "1px");
}

}  // namespace
}  // namespace tavnor::css
