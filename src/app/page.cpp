// Loading a page and producing its frames. Loading runs in fixed phases — parse the
// address, parse the markup, discover the sub-resources, download them, then the
// built-in sheet and the collection of the page's sheets and scripts, then its classic
// scripts — each bounded, so that a hostile page cannot make it unbounded.
#include "app/page.h"

#include <algorithm>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <chrono>
#include <variant>

#include "app/net/transport.h"
#include "app/page_scripts.h"
#include "app/resources/collection.h"
#include "app/resources/discovery.h"
#include "app/resources/download_phase.h"
#include "app/resources/image_phase.h"
#include "app/script_host/module_phase.h"
#include "css/cascade/cascade.h"
#include "css/sheets/media.h"
#include "css/sheets/user_agent_sheet.h"
#include "dom/child_text.h"
#include "html/options.h"
#include "html/parser.h"
#include "layout/error.h"
#include "render/error.h"

namespace tavnor::app {

namespace {

// Whether a box of this element is clickable, and the link it carries.
bool is_target(const dom::Document& document, const js::Engine& engine, dom::NodeId id,
               std::optional<std::string>& href) {
    const dom::NodeKind* kind = document.kind(id);
    const dom::NodeKind::Element* element = kind ? kind->element() : nullptr;
    if (element == nullptr) return false;
    if (element->name == "summary") return true;
    if (element->name == "a") {
        if (const std::string* link = document.attribute(id, "href")) href = *link;
        return true;
    }
    return document.attribute(id, "onclick") != nullptr || engine.listens(id);
}

bool cancelled(const boost::asio::cancellation_state& state) {
    return state.cancelled() != boost::asio::cancellation_type::none;
}

}  // namespace

net::Task<std::expected<std::unique_ptr<Page>, Error>> Page::load(std::string address,
                                                                  std::string html) {
    auto base = url::parse(address);
    if (!base) co_return std::unexpected(Error::message(std::string(url::message(base.error()))));

    auto parsed = html::parse(html, html::page_options);
    if (!parsed) co_return std::unexpected(Error::message(html::to_string(parsed.error())));
    std::unique_ptr<Page> page(new Page(address, *base, std::move(parsed->document)));
    html = std::string();  // the text is not needed past parsing

    auto list = resources::discover(page->document_, page->base_);
    if (!list) co_return std::unexpected(Error::variant(dom::to_string(list.error())));

    auto transport = net::Transport::create(page->base_);
    if (!transport) co_return std::unexpected(Error::message(transport.error()));

    resources::DownloadLimits limits;
    resources::Stored stored =
        co_await resources::download_all(*transport, page->base_, std::move(*list), limits);
    if (cancelled(co_await boost::asio::this_coro::cancellation_state))
        co_return std::unexpected(Error::message("load abandoned"));

    // The page's script engine exists with the page; its script host shares the transport.
    page->host_ = std::make_unique<script_host::FetchHost>(page->base_, *transport);

    auto user_agent = css::parse(css::user_agent_sheet(), css::sheet_limits);
    if (!user_agent) co_return std::unexpected(Error::variant(css::to_string(user_agent.error())));
    page->styles_.push_back(std::move(*user_agent));

    auto collected = resources::collect(page->document_, page->base_, stored, page->styles_);
    if (!collected) co_return std::unexpected(Error::variant(dom::to_string(collected.error())));

    // The classic scripts in document order, each followed by a drain of the job queue;
    // their errors are silent. Then the module scripts, all within one deadline counted
    // from the start of the classic ones.
    const auto script_deadline = std::chrono::steady_clock::now() + script_host::module_phase_limit;
    run_classic_scripts(page->engine_, page->document_, collected->classic);
    for (resources::ModuleScript& module : collected->modules) {
        co_await script_host::run_module_script(*page->host_, page->engine_, page->document_,
                                                page->base_, std::move(module), script_deadline);
        if (cancelled(co_await boost::asio::this_coro::cancellation_state))
            co_return std::unexpected(Error::message("load abandoned"));
    }

    // Last the pictures, over the tree as the scripts left it, from what was downloaded.
    auto picture_bytes =
        [&stored](const url::Url& address) -> std::optional<std::span<const std::uint8_t>> {
        resources::Bytes bytes = stored.find(resources::Kind::Picture, address.href());
        if (!bytes) return std::nullopt;
        return std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
    };
    page->images_ = resources::image_phase(page->document_, page->base_, picture_bytes);

    for (const auto& [key, bytes] : stored.entries()) page->downloaded_.emplace(key, bytes->size());
    co_return page;
}

std::expected<PageView, Error> Page::frame(const render::Renderer& renderer, std::uint32_t width,
                                           std::uint32_t height, float scroll) const {
    auto laid_out = scene(renderer, width, height);
    if (!laid_out) return std::unexpected(laid_out.error());
    return view(std::move(*laid_out), renderer, width, height, scroll);
}

std::expected<layout::Scene, Error> Page::scene(const render::Renderer& renderer,
                                                std::uint32_t width, std::uint32_t height) const {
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
    return std::move(*scene);
}

std::expected<PageView, Error> Page::view(layout::Scene scene, const render::Renderer& renderer,
                                          std::uint32_t width, std::uint32_t height,
                                          float scroll) const {
    float offset =
        std::min(std::max(scroll, 0.0f), std::max(scene.height - static_cast<float>(height), 0.0f));
    if (!(offset >= 0)) offset = 0;  // a NaN request
    for (auto& command : scene.commands) layout::move_vertically(command, -offset);

    PageView view{render::Frame{}, offset, {}};
    for (auto& box : scene.boxes) {
        box.rect.y -= offset;
        box.content.y -= offset;
        std::optional<std::string> href;
        if (is_target(document_, engine_, box.node, href))
            view.targets.push_back({box.rect, box.node, std::move(href)});
    }

    auto frame = renderer.render(width, height, scene.commands);
    if (!frame) return std::unexpected(Error::variant(render::to_string(frame.error())));
    view.frame = std::move(*frame);
    return view;
}

bool Page::poll_host() {
    return host_ && host_->poll(engine_, document_);
}

void Page::settle_host(std::chrono::milliseconds limit) {
    if (host_) host_->settle(engine_, document_, limit);
}

bool Page::click(dom::NodeId node) {
    // The page's handlers first: any that ran may have changed the document.
    bool changed = engine_.click(document_, node);
    changed = toggle_details(node) || changed;
    if (auto jobs = engine_.run_jobs(document_); jobs && *jobs > 0) changed = true;
    return changed;
}

bool Page::toggle_details(dom::NodeId node) {
    // The one built-in behaviour: a summary opens and closes its details parent.
    const dom::NodeKind* kind = document_.kind(node);
    if (kind == nullptr || !kind->is_element("summary")) return false;
    auto parent = document_.parent(node);
    if (!parent) return false;
    const dom::NodeKind* parent_kind = document_.kind(*parent);
    if (parent_kind == nullptr || !parent_kind->is_element("details")) return false;
    if (document_.attribute(*parent, "open") != nullptr)
        return document_.remove_attribute(*parent, "open").has_value();
    return document_.set_attribute(*parent, "open", "").has_value();
}

std::string Page::title() const {
    auto nodes = document_.preorder(document_.root());
    if (!nodes) return {};
    for (dom::NodeId id : *nodes) {
        const dom::NodeKind* kind = document_.kind(id);
        if (kind == nullptr || !kind->is_element("title")) continue;
        std::string text = dom::child_text(document_, id), collapsed;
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
