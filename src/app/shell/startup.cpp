#include "app/shell/startup.h"

#include <string_view>

#include "app/shell/artwork.h"
#include "app/shell/embedded_assets.h"

namespace tavnor::shell {
namespace {

Pixmap share(render::Frame frame) { return std::make_shared<const render::Frame>(std::move(frame)); }

}  // namespace

std::expected<Browser, app::Error> start_browser(Tab first_tab,
                                                 const std::optional<std::filesystem::path>& settings_path) {
    auto renderer = render::Renderer::standard();
    if (!renderer) return std::unexpected(app::Error::variant(render::to_string(renderer.error())));

    std::array<Pixmap, icon_count> icons;
    auto sheet = cut_icon_sheet(embedded(assets::icon_sheet_png, assets::icon_sheet_png_size));
    if (!sheet) return std::unexpected(sheet.error());
    for (std::size_t i = 0; i < sheet->size(); ++i) icons[i] = share(std::move((*sheet)[i]));

    const std::string_view svg(reinterpret_cast<const char*>(assets::settings_svg), assets::settings_svg_size);
    auto gear = render_gear(svg);
    if (!gear) return std::unexpected(gear.error());
    icons[icon_gear] = share(std::move(*gear));

    Preferences preferences = Preferences::read(settings_path);

    auto backdrop = decode_picture(embedded(assets::backdrop_png, assets::backdrop_png_size));
    if (!backdrop) return std::unexpected(backdrop.error());

    Browser browser(std::move(*renderer), std::move(icons), share(std::move(*backdrop)), preferences);
    browser.address_text = first_tab.address;
    browser.address_focus = browser.address_text.empty();
    browser.tabs.front() = std::move(first_tab);
    return browser;
}

std::expected<Browser, app::Error> start_browser(Tab first_tab) {
    return start_browser(std::move(first_tab), Preferences::path());
}

}  // namespace tavnor::shell
