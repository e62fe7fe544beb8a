#include "app/shell/run.h"

#include "app/shell/startup.h"

namespace tavnor::shell {
namespace {

// The first tab: empty, showing the start page.
std::expected<Tab, app::Error> first_tab(const std::optional<std::string>& /*page*/) { return Tab{}; }

}  // namespace

std::expected<void, app::Error> render_to_file(Browser& browser, const std::filesystem::path& output) {
    auto frame = browser.draw(render_width, render_height);
    if (!frame) return std::unexpected(frame.error());
    auto saved = frame->save_png(output);
    if (!saved) return std::unexpected(app::Error::variant(render::to_string(saved.error())));
    return {};
}

std::expected<void, app::Error> run(std::optional<std::string> page, std::optional<std::string> output) {
    auto tab = first_tab(page);
    if (!tab) return std::unexpected(tab.error());
    auto browser = start_browser(std::move(*tab));
    if (!browser) return std::unexpected(browser.error());
    if (output) return render_to_file(*browser, *output);
    return std::unexpected(app::Error::message("window mode is not available in this build"));
}

}  // namespace tavnor::shell
