#include "app/shell/startup.h"

#include <optional>
#include <string_view>
#include <system_error>
#include <thread>

#include "app/shell/artwork.h"
#include "app/shell/embedded_assets.h"

namespace tavnor::shell {
namespace {

Pixmap share(render::Frame frame) {
    return std::make_shared<const render::Frame>(std::move(frame));
}

// The decoded pictures, each with its own outcome so that errors can be reported in
// start-up order whatever finished first. The backdrop only when the first tab shows
// the start page: a 1600 x 960 picture is most of the decoding, and a page drawn at
// start-up would cover it (a later start page decodes it then).
struct Artwork {
    bool with_backdrop = true;
    std::expected<std::vector<render::Frame>, app::Error> sheet;
    std::expected<Pixmap, app::Error> backdrop = Pixmap();
};

void decode_artwork(Artwork& artwork) {
    artwork.sheet = cut_icon_sheet(embedded(assets::icon_sheet_png, assets::icon_sheet_png_size));
    if (artwork.with_backdrop) artwork.backdrop = start_page_backdrop();
}

// The icon sheet and the backdrop are decoded on a second thread while this one loads
// the fonts and the gear. The thread shares
// nothing but its result; when no thread can be started they are decoded here.
class ArtworkDecoder {
  public:
    explicit ArtworkDecoder(bool with_backdrop) {
        artwork_.with_backdrop = with_backdrop;
        try {
            thread_ = std::thread([this] {
                decode_artwork(artwork_);
                done_ = true;
            });
        } catch (const std::system_error&) {
        }
    }
    ~ArtworkDecoder() {
        if (thread_.joinable()) thread_.join();
    }
    ArtworkDecoder(const ArtworkDecoder&) = delete;
    ArtworkDecoder& operator=(const ArtworkDecoder&) = delete;

    Artwork result() {
        if (thread_.joinable()) thread_.join();
        if (!done_) decode_artwork(artwork_);
        return std::move(artwork_);
    }

  private:
    Artwork artwork_;
    bool done_ = false;  // written by the thread before it ends, read after the join
    std::thread thread_;
};

}  // namespace

std::expected<Browser, app::Error> start_browser(
    Tab first_tab, const std::optional<std::filesystem::path>& settings_path) {
    ArtworkDecoder decoder(!first_tab.page);
    auto renderer = render::Renderer::standard();
    auto gear = prerendered_gear();
    Artwork artwork = decoder.result();
    if (!renderer) return std::unexpected(app::Error::variant(render::to_string(renderer.error())));

    if (!artwork.sheet) return std::unexpected(artwork.sheet.error());
    std::array<Pixmap, icon_count> icons;
    for (std::size_t i = 0; i < artwork.sheet->size(); ++i)
        icons[i] = share(std::move((*artwork.sheet)[i]));
    if (!gear) return std::unexpected(gear.error());
    icons[icon_gear] = share(std::move(*gear));

    Preferences preferences = Preferences::read(settings_path);

    if (!artwork.backdrop) return std::unexpected(artwork.backdrop.error());
    Browser browser(std::move(*renderer), std::move(icons), std::move(*artwork.backdrop),
                    preferences);
    browser.address_text = first_tab.address;
    browser.address_focus = browser.address_text.empty();
    browser.tabs.front() = std::move(first_tab);
    return browser;
}

std::expected<Browser, app::Error> start_browser(Tab first_tab) {
    return start_browser(std::move(first_tab), Preferences::path());
}

}  // namespace tavnor::shell
