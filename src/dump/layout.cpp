// tavnor-dump layout FILE [WIDTH HEIGHT]: parse the file as the page loader does,
// cascade its own sheets at the viewport (default 1390 x 806, dark scheme), lay it
// out with the program's fonts and print the scene: its height, its boxes and its
// drawing commands in order. The pictures of img elements are decoded from the files
// beside the page, as a local page's load finds them.
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include "app/resources/image_phase.h"
#include "app/resources/picture_files.h"
#include "dump/commands.h"
#include "dump/input.h"
#include "layout/document_scene.h"
#include "platform/paths.h"
#include "render/error.h"
#include "render/renderer.h"
#include "url/file_path.h"

namespace tavnor::dump {

int layout(std::span<const std::string_view> args) {
    if (args.size() != 1 && args.size() != 3) {
        std::fputs("usage: tavnor-dump layout FILE [WIDTH HEIGHT]\n", stderr);
        return 2;
    }
    float width = default_width, height = default_height;
    if (args.size() == 3) {
        const std::optional<float> w = number_argument(args[1]);
        const std::optional<float> h = number_argument(args[2]);
        if (!w || !h) {
            std::fputs("tavnor-dump layout: WIDTH and HEIGHT must be numbers\n", stderr);
            return 2;
        }
        // Out-of-range sizes go through: the layout's own check reports them.
        width = *w;
        height = *h;
    }

    auto parsed = parse_file("layout", args[0]);
    if (!parsed) return parsed.error();
    auto renderer = render::Renderer::standard();
    if (!renderer) {
        std::cout << "#failed " << render::to_string(renderer.error()) << "\n";
        return 1;
    }
    layout::ImageMap images;
    if (const auto path = platform::canonicalize(std::string(args[0]))) {
        if (const auto address = url::file_path_to_url(path->string())) {
            images = app::resources::image_phase(parsed->document, *address,
                                                 app::resources::pictures_beside(*address));
        }
    }
    auto scene = layout::document_scene(parsed->document, *renderer, width, height, images);
    if (!scene) {
        std::cout << "#failed " << scene.error() << "\n";
        return 1;
    }
    // A scene past the rasteriser's command limit was cut there (see layout::Scene):
    // the page has no frame, and a dump of the part laid out would pass for one.
    if (scene->commands.size() > render::max_commands) {
        std::cout << "#failed " << render::to_string(render::ErrorKind::CommandLimit) << "\n";
        return 1;
    }
    layout::write_dump(std::cout, *scene);
    // A dump cut short by a failed write (a full disk) is not a success.
    return std::cout.flush() ? 0 : 1;
}

}  // namespace tavnor::dump
