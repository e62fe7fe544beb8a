// Loading a page and producing its frames. Loading runs in fixed phases — parse the
// address, parse the markup, then the built-in sheet and the page's own sheets — each
// bounded, so that a hostile page cannot make it unbounded.
#include "app/page.h"

#include <algorithm>
#include <variant>

#include "app/resources/image_phase.h"
#include "app/resources/picture_files.h"
#include "css/cascade.h"
#include "css/media.h"
#include "css/page_sheets.h"
#include "html/options.h"
#include "html/parser.h"
#include "layout/error.h"
#include "render/error.h"

namespace tavnor::app {

namespace {

// The concatenated text children of an element (the text of an inline <style>).
std::string child_text(const dom::Document& document, dom::NodeId element) {
    std::string text;
    const dom::Node* node = document.find(element);
    if (node == nullptr) return text;
    for (dom::NodeId child : node->children) {
        if (const dom::NodeKind* kind = document.kind(child); kind && kind->text()) text += kind->text()->data;
    }
    return text;
}

// Moves a command up by the scroll offset; clip pops have no position.
void scroll_command(render::Command& command, float offset) {
    std::visit(
        [offset](auto& c) {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, render::Command::Text>) {
                c.y -= offset;
            } else if constexpr (!std::is_same_v<T, render::Command::PopClip>) {
                c.rect.y -= offset;
            }
        },
        command.op);
}

// Whether a box of this element is clickable, and the link it carries.
bool is_target(const dom::Document& document, dom::NodeId id, std::optional<std::string>& href) {
    const dom::NodeKind* kind = document.kind(id);
    const dom::NodeKind::Element* element = kind ? kind->element() : nullptr;
    if (element == nullptr) return false;
    if (element->name == "summary") return true;
    if (element->name == "a") {
        if (const std::string* link = document.attribute(id, "href")) href = *link;
        return true;
    }
    return document.attribute(id, "onclick") != nullptr;
}

}  // namespace

std::expected<std::unique_ptr<Page>, Error> Page::load(const std::string& address, const std::string& html) {
    auto base = url::parse(address);
    if (!base) return std::unexpected(Error::message(std::string(url::message(base.error()))));

    auto parsed = html::parse(html, html::page_options);
    if (!parsed) return std::unexpected(Error::message(html::to_string(parsed.error())));
    std::unique_ptr<Page> page(new Page(address, std::move(*base), std::move(parsed->document)));

    // The built-in sheet, then the page's <style> sheets in document order, within the
    // sheet count and text budget; only a failing built-in sheet fails the load.
    auto sheets = css::page_sheets(page->document_);
    if (!sheets) return std::unexpected(Error::variant(css::to_string(sheets.error())));
    page->styles_ = std::move(*sheets);

    // Last the pictures, over the tree as it now stands; for now their bytes are the
    // files beside a local page.
    page->images_ = resources::image_phase(page->document_, page->base_,
                                           resources::pictures_beside(page->base_));
    return page;
}

std::expected<PageView, Error> Page::frame(const render::Renderer& renderer, std::uint32_t width,
                                           std::uint32_t height, float scroll) const {
    // Media queries see a dark-scheme screen the size of the page area.
    css::MediaEnv env{.width = static_cast<float>(width),
                      .height = static_cast<float>(height),
                      .dark = true,
                      .print = false,
                      .reduced_motion = false};
    auto origins = css::page_origins(styles_);
    css::Prepared prepared(origins, env);
    auto styles = css::compute_styles(prepared, document_, css::Interaction{});

    auto scene = layout::layout_with_images(document_, styles, renderer, static_cast<float>(width),
                                            static_cast<float>(height), images_);
    if (!scene) return std::unexpected(Error::variant(layout::to_string(scene.error())));

    float offset = std::min(std::max(scroll, 0.0f), std::max(scene->height - static_cast<float>(height), 0.0f));
    if (!(offset >= 0)) offset = 0;  // a NaN request
    for (auto& command : scene->commands) scroll_command(command, offset);

    PageView view{render::Frame{}, offset, {}};
    for (auto& box : scene->boxes) {
        box.rect.y -= offset;
        box.content.y -= offset;
        std::optional<std::string> href;
        if (is_target(document_, box.node, href)) view.targets.push_back({box.rect, box.node, std::move(href)});
    }

    auto frame = renderer.render(width, height, scene->commands);
    if (!frame) return std::unexpected(Error::variant(render::to_string(frame.error())));
    view.frame = std::move(*frame);
    return view;
}

bool Page::click(dom::NodeId node) {
    // The one built-in behaviour: a summary opens and closes its details parent.
    const dom::NodeKind* kind = document_.kind(node);
    if (kind == nullptr || !kind->is_element("summary")) return false;
    auto parent = document_.parent(node);
    if (!parent) return false;
    const dom::NodeKind* parent_kind = document_.kind(*parent);
    if (parent_kind == nullptr || !parent_kind->is_element("details")) return false;
    if (document_.attribute(*parent, "open") != nullptr) return document_.remove_attribute(*parent, "open").has_value();
    return document_.set_attribute(*parent, "open", "").has_value();
}

std::string Page::title() const {
    auto nodes = document_.preorder(document_.root());
    if (!nodes) return {};
    for (dom::NodeId id : *nodes) {
        const dom::NodeKind* kind = document_.kind(id);
        if (kind == nullptr || !kind->is_element("title")) continue;
        std::string text = child_text(document_, id), collapsed;
        bool space = false;
        for (char c : text) {
            bool white = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
            if (white) {
                space = !collapsed.empty();
                continue;
            }
            if (space) collapsed += ' ';
            space = false;
            collapsed += c;
        }
        return collapsed;
    }
    return {};
}

}  // namespace tavnor::app
