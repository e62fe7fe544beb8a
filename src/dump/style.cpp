// tavnor-dump style FILE [WIDTH HEIGHT]: parse the file as the page loader does,
// cascade the user-agent sheet, its <style> sheets and style attributes at the
// given viewport (default 1390 x 806, dark scheme) and print every element's
// computed style.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "css/cascade.h"
#include "css/page_sheets.h"
#include "css/style_dump.h"
#include "dump/commands.h"
#include "html/parser.h"

namespace tavnor::dump {

namespace {

constexpr float default_width = 1390;
constexpr float default_height = 806;

std::optional<float> dimension(std::string_view text) {
    float value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) ||
        value < 0) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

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
        auto width = dimension(args[1]);
        auto height = dimension(args[2]);
        if (!width || !height) {
            std::fputs("tavnor-dump style: WIDTH and HEIGHT must be non-negative numbers\n",
                       stderr);
            return 2;
        }
        env.width = *width;
        env.height = *height;
    }

    std::ifstream file{std::string(args[0]), std::ios::binary};
    if (!file) {
        std::fprintf(stderr, "tavnor-dump style: cannot read %.*s\n",
                     static_cast<int>(args[0].size()), args[0].data());
        return 1;
    }
    // One byte past the input limit, so that an oversized file fails as the page
    // loader's parse would, without reading all of it.
    const std::size_t cap = html::page_options.max_input_bytes + 1;
    std::string text(cap, '\0');
    file.read(text.data(), static_cast<std::streamsize>(cap));
    text.resize(static_cast<std::size_t>(file.gcount()));

    auto parsed = html::parse(text, html::page_options);
    if (!parsed) {
        std::cout << "#failed " << html::to_string(parsed.error()) << "\n";
        return 1;
    }
    auto sheets = css::page_sheets(parsed->document);
    if (!sheets) {
        std::cout << "#failed " << css::to_string(sheets.error()) << "\n";
        return 1;
    }
    auto origins = css::page_origins(*sheets);
    css::Prepared prepared(origins, env);
    std::cout << css::dump_styles(prepared, parsed->document, css::Interaction{});
    return 0;
}

}  // namespace tavnor::dump
