// The start page: the backdrop, the program's name, the search field and the
// shortcut tiles, centred a little above the middle of the page area.
#include "app/shell/start_page.h"

#include <algorithm>
#include <cmath>

#include "app/shell/artwork.h"
#include "app/shell/destination.h"
#include "app/shell/palette.h"
#include "app/shell/view.h"

namespace tavnor::shell {

void draw_start_page(Canvas& canvas, const View& view) {
    const Browser& browser = view.browser;
    const float page_width = view.page_width();
    const float page_height = view.page_height();
    // A browser that started on a page has not decoded the backdrop yet. The embedded
    // picture is checked by the tests; should it fail, the page is drawn without it.
    const Pixmap backdrop =
        browser.backdrop ? browser.backdrop : start_page_backdrop().value_or(nullptr);
    if (backdrop) canvas.image(backdrop, {view.rail, chrome_height, page_width, page_height});

    const float cx = view.rail + page_width / 2;
    const float cy = chrome_height + page_height * 0.44f;
    canvas.icon(icon_brand, cx - 136, cy - 106, 82);
    canvas.label(cx - 46, cy - 106, 60, "tavnor", palette::text);

    const float f = std::clamp(page_width - 40, 0.0f, 610.0f);
    const float x = cx - f / 2;
    canvas.rect({x, cy, f, 60}, palette::search_box, 18);
    canvas.control({x, cy, f, 60}, 18, action::StartSearch{});
    canvas.icon(icon_search, x + 17, cy + 16, 28);
    const std::string_view shown = !browser.address_text.empty()
                                       ? std::string_view(browser.address_text)
                                       : view.say(text::placeholder);
    canvas.push_clip({x + 55, cy, std::max(f - 105, 0.0f), 60});
    canvas.label(x + 55, cy + 19, 16, shown, palette::muted);
    canvas.pop_clip();
    if (!browser.address_text.empty()) {
        const std::string address =
            destination(browser.address_text, browser.preferences.search_engine);
        canvas.control({x + f - 47, cy + 12, 34, 34}, 9, action::Open{address});
        canvas.icon(icon_go, x + f - 43, cy + 16, 26);
    }

    const auto k = static_cast<std::size_t>(std::clamp(std::floor(f / 85), 0.0f, 5.0f));
    for (std::size_t j = 0; j < k; ++j) {
        const Shortcut& shortcut = shortcuts[j];
        const float tx = (static_cast<float>(j) - static_cast<float>(k - 1) / 2) * 87 + cx - 28;
        canvas.rect({tx, cy + 88, 56, 56}, palette::tile, 16);
        canvas.control({tx, cy + 88, 56, 56}, 16, action::Open{std::string(shortcut.address)});
        canvas.icon(shortcut.icon, tx + 11, cy + 99, 34);
        const std::string_view label = view.say(shortcut.label);
        const float label_width = browser.renderer.measure(label, 12).value_or(0);
        canvas.label(tx + 28 - label_width / 2, cy + 152, 12, label, palette::text);
    }
}

}  // namespace tavnor::shell
