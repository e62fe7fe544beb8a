/*
 * Sends a page through the application's own navigation, then prints its tree, its computed styles
 * or its laid-out scene from the state that leaves. The three entry points check their arguments
 * before they call load_page, so a mistyped command costs no load. The style and layout dumps
 * share viewport() and environment(), and so cascade under the same media conditions. Usage errors
 * return 2, while failures to load, set up the renderer or lay out return 1.
 */
#include "dump/loaded.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "app/navigate.h"
#include "app/page_fetch.h"
#include "css/cascade/cascade.h"
#include "css/cascade/style_dump.h"
#include "dump/input.h"
#include "html/tree_dump.h"
#include "layout/error.h"
#include "layout/layout.h"
#include "layout/scene.h"
#include "render/error.h"
#include "render/renderer.h"
#include "url/file_path.h"

namespace tavnor::dump {

std::expected<std::unique_ptr<app::Page>, int> load_page(std::string_view command,
                                                         std::string_view target) {
    std::string address(target);
    // The prefixes are matched exactly, in lower case. Anything else is taken as a path:
    // "page.html" is resolved against the current directory and then turned into a file URL.
    if (!target.starts_with("http://") && !target.starts_with("https://") &&
        !target.starts_with("file:///")) {
        std::error_code error;
        // The error_code overload reports failure without throwing. It is tested together with the
        // URL conversion below, so both failures end in one message.
        const auto absolute = std::filesystem::absolute(std::filesystem::path(target), error);
        auto url = url::file_path_to_url(absolute.string());
        if (error || !url) {
            std::fprintf(stderr, "tavnor-dump %.*s: cannot read %.*s\n",
                         static_cast<int>(command.size()), command.data(),
                         static_cast<int>(target.size()), target.data());
            return std::unexpected(1);
        }
        address = url->href();
    }
    // A file page's sub-resources may be fetched over HTTP as well; curl's global set-up
    // runs before the driver's thread exists.
    app::http_global_init();
    auto navigation = app::navigate_and_wait(address);
    if (!navigation) {
        std::cout << "#failed " << navigation.error() << "\n";
        return std::unexpected(1);
    }
    // As render mode does: the page's fetches and module loads settle first.
    if (navigation->page) navigation->page->settle_host();
    // Ownership passes from the navigation result to the caller, which keeps the page alive while
    // it prints.
    return std::move(navigation->page);
}

namespace {

// WIDTH HEIGHT after FILE, or the defaults; nothing when they are not numbers.
std::optional<std::pair<float, float>> viewport(std::span<const std::string_view> args) {
    // Callers pass one or three arguments, so past this line args[1] and args[2] exist.
    if (args.size() == 1) return std::pair{default_width, default_height};
    auto width = number_argument(args[1]);
    auto height = number_argument(args[2]);
    // from_chars also reads "inf", "nan" and "-5" as floats, so a successful parse is not enough.
    // Zero is accepted.
    if (!width || !height || !std::isfinite(*width) || !std::isfinite(*height) || *width < 0 ||
        *height < 0)
        return std::nullopt;
    return std::pair{*width, *height};
}

// Only the size varies; the other settings equal those of the plain style dump, so the two outputs
// can be compared.
css::MediaEnv environment(std::pair<float, float> size) {
    return css::MediaEnv{.width = size.first,
                         .height = size.second,
                         .dark = true,
                         .print = false,
                         .reduced_motion = false};
}

}  // namespace

int loaded_tree(std::span<const std::string_view> args) {
    if (args.size() != 1) {
        std::fputs("usage: tavnor-dump tree --loaded FILE\n", stderr);
        return 2;
    }
    auto page = load_page("tree", args[0]);
    if (!page) return page.error();
    // Only the document is printed, since there is no parse result here as in the plain tree dump.
    std::cout << html::dump_tree((*page)->document());
    return 0;
}

int loaded_style(std::span<const std::string_view> args) {
    // The count is tested before viewport() indexes the span. FILE with a width but no height
    // gives no size and ends in the usage message, as a bad number does.
    auto size = args.size() == 1 || args.size() == 3 ? viewport(args) : std::nullopt;
    if (!size) {
        std::fputs("usage: tavnor-dump style --loaded FILE [WIDTH HEIGHT]\n", stderr);
        return 2;
    }
    auto page = load_page("style", args[0]);
    if (!page) return page.error();
    auto origins = css::page_origins((*page)->styles());
    css::Prepared prepared(origins, environment(*size));
    std::cout << css::dump_styles(prepared, (*page)->document(), css::Interaction{});
    return 0;
}

int loaded_layout(std::span<const std::string_view> args) {
    auto size = args.size() == 1 || args.size() == 3 ? viewport(args) : std::nullopt;
    if (!size) {
        std::fputs("usage: tavnor-dump layout --loaded FILE [WIDTH HEIGHT]\n", stderr);
        return 2;
    }
    auto page = load_page("layout", args[0]);
    if (!page) return page.error();
    auto renderer = render::Renderer::standard();
    if (!renderer) {
        std::cout << "#failed " << render::to_string(renderer.error()) << "\n";
        return 1;
    }
    auto origins = css::page_origins((*page)->styles());
    css::Prepared prepared(origins, environment(*size));
    auto styles = css::compute_styles(prepared, (*page)->document(), css::Interaction{});
    // The size that answered the media queries also bounds the layout, so both see one viewport.
    // The images are those the page holds, where the plain layout dump decodes the files beside
    // it.
    auto scene = layout::layout_with_images((*page)->document(), styles, *renderer, size->first,
                                            size->second, (*page)->images());
    if (!scene) {
        std::cout << "#failed " << layout::to_string(scene.error()) << "\n";
        return 1;
    }
    std::cout << layout::dump(*scene);
    return 0;
}

}  // namespace tavnor::dump
