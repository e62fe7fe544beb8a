// Test support: an engine over a small parsed document, and the outcome of a script
// as one line of text ("Number 2", "String 12", "error: call depth").
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "html/options.h"
#include "html/parser.h"
#include "html/tree_dump.h"
#include "js/convert.h"
#include "js/engine.h"

namespace tavnor::js::testing {

struct Page {
    explicit Page(
        const std::string& html = "<p id=a class='x y'>one</p><div id=b><span>two</span></div>",
        Budgets budgets = page_budgets)
        : document(std::move(html::parse(html, html::page_options)->document)), engine(budgets) {}

    // Runs the script; "ok" or "error: MESSAGE".
    std::string run(const std::string& source) {
        auto result = engine.run_with_referrer(document, source, "file:///page.html");
        return result ? "ok" : "error: " + result.error();
    }
    // Runs the script and describes the global `r` it leaves (or its error).
    std::string result(const std::string& source) {
        std::string outcome = run(source);
        if (outcome != "ok") return outcome;
        const Value* r = engine.scopes[0].vars.find("r");
        if (r == nullptr) return "no r";
        std::string text(kind_name(r->kind()));
        if (r->kind() <= Value::Kind::String) {
            text += ' ';
            text += string(*r);
        }
        if (r->kind() == Value::Kind::Undefined) text = "Undefined";
        return text;
    }
    std::string tree() const { return html::dump_tree(document); }
    dom::NodeId by_id(const std::string& id) {
        engine.start(document);
        auto found = engine.find(document, document.root(), "#" + id);
        const Value::NodeRef* ref = found ? found->get_if<Value::NodeRef>() : nullptr;
        return ref ? ref->node : dom::NodeId{};
    }

    dom::Document document;
    Engine engine;
};

struct Case {
    std::string script;
    std::string expected;
};

}  // namespace tavnor::js::testing
