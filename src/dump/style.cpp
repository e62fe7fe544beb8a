// tavnor-dump style FILE [WIDTH HEIGHT]: parse the file as the page loader does,
// cascade the user-agent sheet, its <style> sheets and style attributes at the
// given viewport (default 1390 x 806, dark scheme) and print every element's
// computed style.
#include <cmath>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include "css/cascade/cascade.h"
#include "css/cascade/style_dump.h"
#include "css/sheets/page_sheets.h"
#include "dump/commands.h"
#include "dump/input.h"

namespace tavnor::dump {

int style(std::span<const std::string_view> args) {
    if (args.size() != 1 && args.size() != 3) {
        std::fputs("usage: tavnor-dump style FILE [WIDTH HEIGHT]\n", stderr);
        return 2;
    }
    css::MediaEnv env{.width = default_width,
                      .height = default_height,
                      .dark = true,
                      .print = false,
                      .reduced_motion = false};
    if (args.size() == 3) {
        auto width = number_argument(args[1]);
        auto height = number_argument(args[2]);
        if (!width || !height || !std::isfinite(*width) || !std::isfinite(*height) || *width < 0 ||
            *height < 0) {
            std::fputs("tavnor-dump style: WIDTH and HEIGHT must be non-negative numbers\n",
                       stderr);
            return 2;
        }
        env.width = *width;
        env.height = *height;
    }

    auto parsed = parse_file("style", args[0]);
    if (!parsed) return parsed.error();
    auto sheets = css::page_sheets(parsed->document);
    if (!sheets) {
        std::cout << "#failed " << css::to_string(sheets.error()) << "\n";
        return 1;
    }
    auto origins = css::page_origins(*sheets);
    css::Prepared prepared(origins, env);
    css::write_styles(std::cout, prepared, parsed->document, css::Interaction{});
    // A dump cut short by a failed write (a full disk) is not a success.
    return std::cout.flush() ? 0 : 1;
}

}  // namespace tavnor::dump
