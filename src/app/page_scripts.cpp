#include "app/page_scripts.h"

#include <string_view>

namespace tavnor::app {

namespace {

std::string_view trim_ascii(std::string_view s) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

std::string text_children(const dom::Document& document, dom::NodeId element) {
    std::string text;
    const dom::Node* node = document.find(element);
    if (node == nullptr) return text;
    for (dom::NodeId child : node->children) {
        if (const dom::NodeKind* kind = document.kind(child); kind && kind->text()) text += kind->text()->data.view();
    }
    return text;
}

}  // namespace

bool ScriptList::add(std::string source, std::string referrer) {
    if (full() || source.size() > max_classic_script_bytes) return false;
    ++count_;
    classic_.push_back({std::move(source), std::move(referrer)});
    return true;
}

bool is_classic_script(const dom::Document& document, dom::NodeId element) {
    const dom::NodeKind* kind = document.kind(element);
    if (kind == nullptr || !kind->is_element("script")) return false;
    if (const std::string* integrity = document.attribute(element, "integrity");
        integrity && !trim_ascii(*integrity).empty())
        return false;
    const std::string* type = document.attribute(element, "type");
    const std::string_view trimmed = type ? trim_ascii(*type) : std::string_view{};
    return trimmed.empty() || trimmed == "text/javascript" || trimmed == "application/javascript";
}

ScriptList inline_classic_scripts(const dom::Document& document, const std::string& address,
                                  std::size_t& text_budget) {
    ScriptList list;
    auto nodes = document.preorder(document.root());
    if (!nodes) return list;
    for (dom::NodeId id : *nodes) {
        const dom::NodeKind* kind = document.kind(id);
        if (kind == nullptr || !kind->is_element("script")) continue;
        const std::string* type = document.attribute(id, "type");
        if (type && trim_ascii(*type) == "module") {
            if (!list.full()) list.count_module();
            continue;
        }
        if (!is_classic_script(document, id) || document.attribute(id, "src") != nullptr) continue;
        std::string text = text_children(document, id);
        if (text.size() > text_budget) continue;
        text_budget -= text.size();  // charged whatever happens to the text next
        list.add(std::move(text), address);
    }
    return list;
}

void run_classic_scripts(js::Engine& engine, dom::Document& document,
                         const std::vector<ClassicScript>& scripts) {
    for (const ClassicScript& script : scripts) {
        // Errors of a page's scripts are not reported; the page is built without them.
        (void)engine.run_with_referrer(document, script.source, script.referrer);
        (void)engine.run_jobs(document);
    }
}

}  // namespace tavnor::app
