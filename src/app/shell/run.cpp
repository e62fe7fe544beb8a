#include "app/shell/run.h"

#include "app/first_page.h"
#include "app/page.h"
#include "app/shell/startup.h"
#include "app/shell/window.h"

namespace tavnor::shell {
namespace {

// The first tab: empty, or holding the page of the command line, which has loaded (or
// failed, ending start-up) before anything else is built.
std::expected<Tab, app::Error> first_tab(const std::optional<std::string>& page) {
    auto first = app::open_first_page(page);
    if (!first) return std::unexpected(first.error());
    Tab tab;
    if (*first) {
        tab.address = (*first)->address;
        // The opened page becomes the sole history entry, so index 0 names what the tab shows;
        // without a page the history stays empty.
        tab.history = {tab.address};
        tab.history_index = 0;
        tab.page = std::shared_ptr<app::Page>(std::move((*first)->page));
    }
    return tab;
}

}  // namespace

std::expected<void, app::Error> render_to_file(Browser& browser,
                                               const std::filesystem::path& output) {
    auto frame = browser.draw(render_width, render_height);
    if (!frame) return std::unexpected(frame.error());
    auto saved = frame->save_png(output);
    if (!saved) return std::unexpected(app::Error::variant(render::to_string(saved.error())));
    return {};
}

std::expected<void, app::Error> run(std::optional<std::string> page,
                                    std::optional<std::string> output) {
    auto tab = first_tab(page);
    if (!tab) return std::unexpected(tab.error());
    auto browser = start_browser(std::move(*tab));
    if (!browser) return std::unexpected(browser.error());
    if (output) {
        // The picture shows the page as its fetches and module loads leave it.
        if (auto& shown = browser->active_tab().page) shown->settle_host();
        return render_to_file(*browser, *output);
    }
    return run_window(*browser);
}

}  // namespace tavnor::shell
