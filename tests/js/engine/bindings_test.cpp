// The document bindings in process: property reads and writes, methods, element
// search, class lists, styles and listeners, each checked against the tree.
#include "run_script.h"

namespace tavnor::js::testing {
namespace {

// The body's part of the tree dump, for short expectations.
std::string body_of(const Page& page) {
    std::string tree = page.tree();
    const std::size_t at = tree.find("|   <body>\n");
    // 11 is the length of the line searched for, so the result starts at the body's first child.
    // When no body line is found the whole tree is returned, which makes a failed comparison
    // readable.
    return at == std::string::npos ? tree : tree.substr(at + 11);
}

TEST(Bindings, PropertyReads) {
    // A name that an element or the document does not know reads as an empty string, not as
    // undefined, while style and classList fail with "unknown field". A missing parent is
    // undefined, both for the document and for a removed node. The last case shows that an
    // assignment yields the assigned value, so it can be chained.
    const std::vector<Case> cases = {
        {"r = document.body.tagName", "String "},
        {"r = document.getElementById('a').children", "String "},
        {"r = document.title", "String "},
        {"r = document.getElementById('a').body", "String "},
        {"r = document.body == document.querySelector('body')", "Bool true"},
        {"r = document.documentElement.parentNode == document", "Bool true"},
        {"r = document.parentNode", "Undefined"},
        {"r = document.getElementById('a').className", "String x y"},
        {"r = document.getElementById('a').id", "String a"},
        {"r = document.getElementById('b').textContent", "String two"},
        {"r = document.body.innerText", "String onetwo"},
        {"r = document.getElementById('a').missing", "String "},
        {"r = document.getElementById('a').style.color", "error: unknown field"},
        {"r = document.getElementById('a').classList.length", "error: unknown field"},
        {"let p = document.getElementById('a'); p.remove(); r = p.parentNode", "Undefined"},
        {"let t = document.getElementById('b').textContent = 'x'; r = t", "String x"},
    };
    for (const auto& c : cases) {
        // Each case needs its own page, since some scripts remove or rewrite nodes that other
        // cases read.
        Page page;
        EXPECT_EQ(page.result(c.script), c.expected) << c.script;
    }
}

TEST(Bindings, RemovedNodesFailWithTheDocumentsError) {
    Page page;
    // Writing textContent drops the old children from the document, so `s` now names a node that
    // no longer exists. This differs from remove(), after which the node can still be asked for
    // its parentNode.
    EXPECT_EQ(page.run("let s = document.querySelector('span'); "
                       "document.getElementById('b').textContent = 'x';"),
              "ok");
    EXPECT_EQ(page.run("r = s.parentNode"), "error: InvalidId");
    EXPECT_EQ(page.run("r = s.textContent"), "error: InvalidId");
    EXPECT_EQ(page.run("s.textContent = 'y'"), "error: InvalidId");
    // Attribute reads do not fail on a node that is gone; they give the empty string of a missing
    // attribute.
    EXPECT_EQ(page.result("r = s.id"), "String ");
    EXPECT_EQ(page.run("document.body.appendChild(document.body)"), "error: Cycle");
    // The string argument would become a text node, but a text node cannot have children, so the
    // call fails on its parent.
    EXPECT_EQ(page.run("let t = document.createTextNode('t'); t.appendChild('u')"),
              "error: InvalidParent");
}

TEST(Bindings, WritesChangeTheTree) {
    // An empty body marks a script that must fail with "unknown property"; the other cases must
    // succeed and leave exactly this tree.
    struct Write {
        std::string script;
        std::string body;
    };
    // Values are turned into text on writing: 5 becomes "5" and undefined becomes "null".
    // createElement keeps the case of its name, so 'Em' stays <Em>, and append methods take a
    // plain string as a new text node. Setting `k` after the append still shows in the tree,
    // because `d` refers to the node and is not a copy.
    const std::vector<Write> cases = {
        {"document.getElementById('a').textContent = 'new'",
         "|     <p>\n|       class=\"x y\"\n|       id=\"a\"\n|       \"new\"\n"
         "|     <div>\n|       id=\"b\"\n|       <span>\n|         \"two\"\n"},
        {"document.getElementById('b').innerText = 5",
         "|     <p>\n|       class=\"x y\"\n|       id=\"a\"\n|       \"one\"\n|     <div>\n|      "
         " id=\"b\"\n|       \"5\"\n"},
        {"let p = document.getElementById('a'); p.id = 'c'; p.className = 'z'; p.title = "
         "undefined;",
         "|     <p>\n|       class=\"z\"\n|       id=\"c\"\n|       title=\"null\"\n|       "
         "\"one\"\n"
         "|     <div>\n|       id=\"b\"\n|       <span>\n|         \"two\"\n"},
        {"let d = document.createElement('Em'); d.appendChild('t'); document.body.append(d); "
         "d.setAttribute('k', 1);",
         "|     <p>\n|       class=\"x y\"\n|       id=\"a\"\n|       \"one\"\n"
         "|     <div>\n|       id=\"b\"\n|       <span>\n|         \"two\"\n|     <Em>\n|       "
         "k=\"1\"\n|       \"t\"\n"},
        {"document.getElementById('b').remove(); "
         "document.getElementById('a').removeAttribute('class')",
         "|     <p>\n|       id=\"a\"\n|       \"one\"\n"},
        {"document.querySelector('span').firstChild = 1", ""},
    };
    for (const auto& c : cases) {
        Page page;
        std::string outcome = page.run(c.script);
        if (c.body.empty()) {
            EXPECT_EQ(outcome, "error: unknown property") << c.script;
        } else {
            EXPECT_EQ(outcome, "ok") << c.script;
            EXPECT_EQ(body_of(page), c.body) << c.script;
        }
    }
}

TEST(Bindings, TextOnATextNodeChangesItInPlace) {
    Page page;
    // appendChild returns the text node made from '!', and the write goes to that node alone, so
    // "one" stays and the paragraph reads "one?".
    ASSERT_EQ(page.run("let t = document.getElementById('a').appendChild('!'); t.textContent = '?';"
                       "r = document.getElementById('a').textContent"),
              "ok");
    EXPECT_EQ(page.result("r = document.getElementById('a').textContent"), "String one?");
}

TEST(Bindings, MethodsAndTheirArguments) {
    // The argument count is checked before the method name, so focus() reports a missing argument
    // and focus(1) an unknown method. Selectors are single names, classes or ids: '.x y' and '*'
    // find nothing and raise no error. Tag names match without regard to case, and a search from
    // an element leaves out the element itself. A listener for 'keydown' is accepted and ignored
    // even when it is 5, while one for 'DOMContentLoaded' has been called, with the document as
    // `this`, by the time the result is read.
    const std::vector<Case> cases = {
        {"r = document.getElementById('a').hasAttribute('class')", "Bool true"},
        {"r = document.getElementById('a').getAttribute('class')", "String x y"},
        {"r = document.getElementById('a').getAttribute('nope')", "Undefined"},
        {"document.getElementById('a').setAttribute('k')", "error: attribute"},
        {"r = document.getElementById('a').focus()", "error: missing argument"},
        {"r = document.getElementById('a').focus(1)", "error: unknown method"},
        {"r = document.querySelector('.y') == document.getElementById('a')", "Bool true"},
        {"r = document.querySelector('.x y')", "Undefined"},
        {"r = document.querySelector('SPAN') == document.getElementById('b').querySelector('span')",
         "Bool true"},
        {"r = document.getElementById('b').querySelector('#b')", "Undefined"},
        {"r = document.getElementById('a').querySelector('#a')", "Undefined"},
        {"r = document.querySelector('div.note')", "Undefined"},
        {"r = document.querySelector('*')", "Undefined"},
        {"r = document.getElementById('b').getElementById('a')", "Undefined"},
        {"r = document.createElement('x').parentNode", "Undefined"},
        {"document.addEventListener('click')", "error: listener"},
        {"r = document.addEventListener('keydown', 5)", "Undefined"},
        {"document.addEventListener('DOMContentLoaded', function () { r = this == document; })",
         "Bool true"},
        {"r = document.addEventListener('DOMContentLoaded', 5)", "error: not callable"},
    };
    for (const auto& c : cases) {
        Page page;
        EXPECT_EQ(page.result(c.script), c.expected) << c.script;
    }
}

TEST(Bindings, ClassListRewritesTheAttributeInNormalForm) {
    // One call on a class attribute. In each row the result says whether the class is present
    // after the call, so remove gives false and add gives true even when nothing had to change.
    struct ClassCase {
        std::string before;
        std::string call;
        std::string result;
        std::string after;  // empty: no class attribute
    };
    // Calls that may change the list split it at spaces and write it back with single ones: "  b
    // a " becomes "b a" although 'a' was already there. Removing takes out every copy, so "a b a"
    // ends as "b". A second argument to toggle forces the state by its truth, so 1 keeps 'a'.
    // contains only reads and leaves the double space in "a  b".
    const std::vector<ClassCase> cases = {
        {"  b   a ", "add('a')", "Bool true", "b a"},
        {"a b a", "toggle('a', false)", "Bool false", "b"},
        {"a b a", "toggle('a')", "Bool false", "b"},
        {"b", "toggle('a')", "Bool true", "b a"},
        {"a", "toggle('a', 1)", "Bool true", "a"},
        {"a  b", "remove('a')", "Bool false", "b"},
        {"a  b", "contains('b')", "Bool true", "a  b"},
        {"a  b", "contains('c')", "Bool false", "a  b"},
    };
    for (const auto& c : cases) {
        Page page("<p id=p class='" + c.before + "'>");
        EXPECT_EQ(page.result("r = document.getElementById('p').classList." + c.call), c.result)
            << c.call;
        EXPECT_EQ(page.result("r = document.getElementById('p').className"), "String " + c.after)
            << c.call;
    }
    Page missing("<p id=p>");
    // Without a class attribute the list is empty, and add creates the attribute.
    EXPECT_EQ(missing.result("r = document.getElementById('p').classList.add('n')"), "Bool true");
    EXPECT_EQ(missing.result("r = document.getElementById('p').classList.item('n')"),
              "error: unknown method");
}

TEST(Bindings, StyleRewriteReplacesOneDeclaration) {
    // One assignment to a style property: the attribute's text before it, the statement run on
    // `s`, and the exact text expected after it.
    struct StyleCase {
        std::string before;
        std::string script;
        std::string after;
    };
    // The old text is split at ';', declarations with the same name are dropped without regard to
    // case, and the new one goes last. From "font-size: 3px;x;;Font-Size :4px" both sizes go, and
    // so do the piece without a colon and the empty one, leaving "font-size:12;". Script names
    // become CSS names by putting '-' before each capital and lowering it: borderTopLeftRadius
    // gives border-top-left-radius.
    const std::vector<StyleCase> cases = {
        {"margin: 0; COLOR: blue", "s.color = 'red'", "margin: 0;color:red;"},
        {"font-size: 3px;x;;Font-Size :4px", "s.fontSize = 12", "font-size:12;"},
        {"", "s.backgroundColor = '#fff'", "background-color:#fff;"},
        {"a:b", "s.borderTopLeftRadius = '2px'", "a:b;border-top-left-radius:2px;"},
        {"content: 'a;b'", "s.color = 'red'",
         "content: 'a;color:red;"},  // the old text splits at every ';'
        {"color: blue", "s.fontFamily = '\"A B\", serif'",
         "color: blue;font-family:\"A B\", serif;"},
        // A value that would close its declaration and open others is not written.
        {"color: blue", "s.color = 'red; position: fixed'", "color: blue"},
        {"color: blue", "s.color = 'red } p { x: y'", "color: blue"},
        {"color: blue", "s.color = 'red /* '", "color: blue"},
        {"color: blue", "s.color = '\"open'", "color: blue"},
        {"color: blue", "s.color = 'red\\\\3b x: y'", "color: blue"},
    };
    for (const auto& c : cases) {
        Page page("<p id=p style=\"" + c.before + "\">");
        // A refused value is silent: the script still ends "ok", and only the unchanged attribute
        // shows that nothing was written.
        ASSERT_EQ(page.run("let s = document.getElementById('p').style; " + c.script), "ok")
            << c.script;
        const std::string* style = page.document.attribute(page.by_id("p"), "style");
        // The attribute is returned as a pointer that is null when missing, so the test must stop
        // here before reading through it.
        ASSERT_NE(style, nullptr);
        EXPECT_EQ(*style, c.after) << c.script;
    }
}

TEST(Bindings, ListenersAndOnclick) {
    Page page;
    dom::NodeId a = page.by_id("a");
    // Fills the element to its limit of 64 listeners. The functions read `hits` only when they are
    // called, so it need not exist yet.
    EXPECT_EQ(page.run("let p = document.getElementById('a'); let i = 0;"
                       "while (i < 64) { p.addEventListener('click', function () { hits = hits + "
                       "1; }); i++; }"),
              "ok");
    // The 65th registration fails because the list is full; the listeners already there stay, as
    // the count of 64 below shows.
    EXPECT_EQ(page.run("p.addEventListener('click', 5)"), "error: listeners");
    // Must come before the click, because a handler that reads an unknown name fails.
    EXPECT_EQ(page.run("hits = 0"), "ok");
    EXPECT_TRUE(page.engine.click(page.document, a));
    EXPECT_EQ(page.result("r = hits"), "Number 64");
    EXPECT_EQ(page.run("p.onclick = function () { hits = 'one'; }"), "ok");
    // Setting onclick replaces the whole list, including what addEventListener put there, so one
    // entry is left of 64.
    EXPECT_EQ(page.engine.listeners.at(a).size(), 1u);
    EXPECT_TRUE(page.engine.click(page.document, a));
    EXPECT_EQ(page.result("r = hits"), "String one");
    // A value that cannot be called clears the handler; the element then no longer listens, and a
    // click on it counts as not handled.
    EXPECT_EQ(page.run("p.onclick = 5"), "ok");
    EXPECT_FALSE(page.engine.listens(a));
    EXPECT_FALSE(page.engine.click(page.document, a));
}

TEST(Bindings, ClickBubblesInlineFirstAndErrorsEndOnlyTheirHandler) {
    // Both elements carry an inline handler so that its place before the added listeners can be
    // seen. The button's one ends in a call that fails on purpose, after it has logged.
    Page page(
        "<div id=outer onclick=\"log = log + 'outer-inline ' + (this == event.currentTarget) + ' "
        "';\">"
        "<button id=in onclick=\"log = log + 'inline ' + event.type + ' '; "
        "fail();\">b</button></div>");
    ASSERT_EQ(
        page.run("log = ''; let b = document.getElementById('in');"
                 "b.addEventListener('click', function (e) { log = log + 'first '; nothing(); });"
                 "b.addEventListener('click', function (e) { log = log + (e.target == b) + ' '; });"
                 "document.body.addEventListener('click', e => { log = log + 'body ' + "
                 "(e.currentTarget == document.body); });"),
        "ok");
    EXPECT_TRUE(page.engine.click(page.document, page.by_id("in")));
    // The failures of fail() and nothing() cut short only their own handler, so the log goes on.
    // On the way up, currentTarget moves to the element being handled, as the outer and body
    // entries show, while target is the button.
    EXPECT_EQ(page.result("r = log"), "String inline click first true outer-inline true body true");
    // `this` and `event` are gone from the global scope afterwards.
    EXPECT_EQ(page.run("event"), "error: unknown event");
}

TEST(Bindings, AHandlerRemovingItsNodeStillBubblesToTheOldParent) {
    Page page("<div id=outer><p id=in>x</p></div>");
    // The click's path has to be fixed before the first handler runs. After p.remove() the
    // paragraph has no parent, so looking for it then would never reach `outer`. The second
    // listener on the removed paragraph still runs as well.
    ASSERT_EQ(
        page.run("log = ''; let p = document.getElementById('in');"
                 "p.addEventListener('click', function () { p.remove(); log = log + 'in '; });"
                 "p.addEventListener('click', function () { log = log + 'second '; });"
                 "document.getElementById('outer').addEventListener('click', function () { log = "
                 "log + 'outer'; });"),
        "ok");
    EXPECT_TRUE(page.engine.click(page.document, page.by_id("in")));
    EXPECT_EQ(page.result("r = log"), "String in second outer");
}

TEST(Bindings, ClickWithoutHandlersOnThePathIsNotHandled) {
    Page page;
    // The paragraph and its ancestors have no click handler here, and the false result tells the
    // caller that the click did nothing.
    EXPECT_FALSE(page.engine.click(page.document, page.by_id("a")));
}

}  // namespace
}  // namespace tavnor::js::testing
