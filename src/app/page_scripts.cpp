#include "app/page_scripts.h"

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

#include "app/document_file.h"
#include "url/file_path.h"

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

std::optional<ClassicScript> local_classic_script(const url::Url& page, std::string_view src) {
    namespace fs = std::filesystem;
    if (page.scheme() != "file") return std::nullopt;
    auto resolved = url::parse(src, page);
    if (!resolved || resolved->scheme() != "file") return std::nullopt;
    auto page_path = url::file_url_to_path(page);
    auto script_path = url::file_url_to_path(*resolved);
    if (!page_path || !script_path) return std::nullopt;
    std::error_code error;
    const fs::path directory = fs::canonical(fs::path(*page_path).parent_path(), error);
    if (error) return std::nullopt;
    const fs::path file = fs::canonical(fs::path(*script_path), error);
    if (error || !fs::is_regular_file(file, error)) return std::nullopt;
    // Inside the page's directory: the directory is a prefix of the file's path.
    auto [end, unused] = std::mismatch(directory.begin(), directory.end(), file.begin(), file.end());
    if (end != directory.end()) return std::nullopt;
    const auto size = fs::file_size(file, error);
    if (error || size > max_classic_script_bytes) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    std::string text(static_cast<std::size_t>(size), '\0');
    if (!in.read(text.data(), static_cast<std::streamsize>(size))) return std::nullopt;
    if (utf8_error(text)) return std::nullopt;
    return ClassicScript{std::move(text), resolved->href()};
}

ScriptList classic_scripts(const dom::Document& document, const url::Url& page, std::size_t& text_budget) {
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
        if (!is_classic_script(document, id)) continue;
        ClassicScript script;
        if (const std::string* src = document.attribute(id, "src")) {
            auto local = local_classic_script(page, *src);
            if (!local) continue;
            script = std::move(*local);
        } else {
            script = {text_children(document, id), page.href()};
        }
        if (script.source.size() > text_budget) continue;
        text_budget -= script.source.size();  // charged whatever happens to the text next
        list.add(std::move(script.source), std::move(script.referrer));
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
