// Runs the start-up of `tavnor --render out.png` (no page) in a fresh process and
// prints each step's wall time in milliseconds as "name ms" lines: one step after the
// other (the cost of each), or with --whole the browser's start-up as the program runs
// it (artwork decoded beside the fonts). tavnor_render_bench runs it for the medians.
#include <chrono>
#include <cstdio>
#include <string_view>

#include "app/runtime.h"
#include "app/shell/artwork.h"
#include "app/shell/embedded_assets.h"
#include "app/shell/run.h"
#include "app/shell/startup.h"

namespace {

using Clock = std::chrono::steady_clock;

// Prints the time since the previous lap, or since construction for the first one. The clock is
// read before printing, so the cost of the printf counts towards the next lap.
class Stopwatch {
  public:
    // The name must contain no spaces: tavnor_render_bench reads each line back as one word
    // followed by one number.
    void lap(const char* name) {
        const auto now = Clock::now();
        std::printf("%s %.3f\n", name,
                    std::chrono::duration<double, std::milli>(now - last_).count());
        last_ = now;
    }

  private:
    Clock::time_point last_ = Clock::now();
};

// The non-zero exit status makes tavnor_render_bench treat the run as failed and discard the laps
// already printed.
int fail(const tavnor::app::Error& error) {
    std::fprintf(stderr, "Error: %s\n", error.debug().c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tavnor;
    using namespace tavnor::shell;
    // With two arguments the first must be --whole. A single argument is taken as the output path,
    // whatever it says.
    const bool whole = argc == 3 && std::string_view(argv[1]) == "--whole";
    if (argc != 2 && !whole) {
        std::fprintf(stderr, "usage: tavnor_startup_steps [--whole] OUTPUT.png\n");
        return 2;
    }
    const char* output = argv[argc - 1];
    // Started before the runtime is created; what the process spends before this point shows up in
    // no lap.
    Stopwatch watch;
    auto runtime = app::Runtime::create();
    if (!runtime) return fail(runtime.error());
    app::Runtime::Enter entered(**runtime);
    watch.lap("runtime");

    // A single start_browser lap stands here for the fonts, icons, gear, settings and backdrop
    // laps of the serial path. Both paths then draw at the same size, so their draw and save_png
    // laps can be compared.
    if (whole) {
        auto browser = start_browser(Tab{});
        if (!browser) return fail(browser.error());
        watch.lap("start_browser");
        auto frame = browser->draw(render_width, render_height);
        if (!frame) return fail(frame.error());
        watch.lap("draw");
        auto saved = frame->save_png(output);
        if (!saved) return fail(app::Error::variant(render::to_string(saved.error())));
        watch.lap("save_png");
        return 0;
    }

    auto renderer = render::Renderer::standard();
    if (!renderer) return fail(app::Error::variant(render::to_string(renderer.error())));
    watch.lap("fonts");

    std::array<Pixmap, icon_count> icons;
    auto sheet = cut_icon_sheet(embedded(assets::icon_sheet_png, assets::icon_sheet_png_size));
    // Checked before use, since the loop below moves the pictures out of the sheet.
    if (!sheet) return fail(sheet.error());
    for (std::size_t i = 0; i < sheet->size(); ++i)
        icons[i] = std::make_shared<const render::Frame>(std::move((*sheet)[i]));
    watch.lap("icons");

    // The gear is rendered from SVG text, not cut from the sheet, and goes into its own slot.
    auto gear = render_gear(
        {reinterpret_cast<const char*>(assets::settings_svg), assets::settings_svg_size});
    if (!gear) return fail(gear.error());
    icons[icon_gear] = std::make_shared<const render::Frame>(std::move(*gear));
    watch.lap("gear");

    const Preferences preferences = Preferences::read(Preferences::path());
    watch.lap("settings");

    auto backdrop = decode_picture(embedded(assets::backdrop_png, assets::backdrop_png_size));
    if (!backdrop) return fail(backdrop.error());
    // The renderer, icons and backdrop are moved into the browser and must not be used afterwards.
    // Its construction counts towards the backdrop lap.
    Browser browser(std::move(*renderer), std::move(icons),
                    std::make_shared<const render::Frame>(std::move(*backdrop)), preferences);
    watch.lap("backdrop");

    auto frame = browser.draw(render_width, render_height);
    if (!frame) return fail(frame.error());
    watch.lap("draw");

    auto saved = frame->save_png(output);
    if (!saved) return fail(app::Error::variant(render::to_string(saved.error())));
    watch.lap("save_png");
    return 0;
}
