// tavnor-dump layout FILE [WIDTH HEIGHT]: parse the file as the page loader does,
// cascade its own sheets at the viewport (default 1390 x 806, dark scheme), lay it
// out with the program's fonts and print the scene: its height, its boxes and its
// drawing commands in order.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "dump/commands.h"
#include "html/parser.h"
#include "layout/document_scene.h"
#include "render/renderer.h"

namespace tavnor::dump {

namespace {

constexpr float default_width = 1390;
constexpr float default_height = 806;

std::optional<float> dimension(std::string_view text) {
    float value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

int layout(std::span<const std::string_view> args) {
    if (args.size() != 1 && args.size() != 3) {
        std::fputs("usage: tavnor-dump layout FILE [WIDTH HEIGHT]\n", stderr);
        return 2;
    }
    float width = default_width, height = default_height;
    if (args.size() == 3) {
        const std::optional<float> w = dimension(args[1]);
        const std::optional<float> h = dimension(args[2]);
        if (!w || !h) {
            std::fputs("tavnor-dump layout: WIDTH and HEIGHT must be numbers\n", stderr);
            return 2;
        }
        // Out-of-range sizes go through: the layout's own check reports them.
        width = *w;
        height = *h;
    }

    std::ifstream file{std::string(args[0]), std::ios::binary};
    if (!file) {
        std::fprintf(stderr, "tavnor-dump layout: cannot read %.*s\n",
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
    auto renderer = render::Renderer::standard();
    if (!renderer) {
        std::cout << "#failed " << render::to_string(renderer.error()) << "\n";
        return 1;
    }
    auto scene = layout::document_scene(parsed->document, *renderer, width, height);
    if (!scene) {
        std::cout << "#failed " << scene.error() << "\n";
        return 1;
    }
    std::cout << layout::dump(*scene);
    return 0;
}

}  // namespace tavnor::dump
