// Build step: renders the settings gear from its SVG exactly as the program used to at
// start-up (render_gear) and writes the frame's premultiplied RGBA rows to a file that
// the build embeds. The program then draws the stored gear and never loads librsvg.
// Usage: tavnor_render_gear SETTINGS.svg OUTPUT.rgba
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "app/shell/artwork.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: tavnor_render_gear SETTINGS.svg OUTPUT.rgba\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string svg{std::istreambuf_iterator<char>(in), {}};
    if (!in && !in.eof()) {
        std::fprintf(stderr, "tavnor_render_gear: cannot read %s\n", argv[1]);
        return 1;
    }
    auto gear = tavnor::shell::render_gear(svg);
    if (!gear) {
        std::fprintf(stderr, "tavnor_render_gear: %s\n", gear.error().debug().c_str());
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(gear->pixels.data()),
              static_cast<std::streamsize>(gear->pixels.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "tavnor_render_gear: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
