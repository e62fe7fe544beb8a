// Writes icons.png and backdrop.png into the folder named on the command line.
#include "artwork.h"

#include <cstdio>
#include <string>

namespace {

bool write_png(int width, int height, void (*draw)(cairo_t*), const std::string& path) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    draw(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), cairo_status_to_string(status));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tavnor-artwork OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    const bool icons = write_png(artwork::icon_cell * artwork::icon_count, artwork::icon_cell,
                                 artwork::draw_icon_sheet, folder + "/icons.png");
    const bool backdrop = write_png(artwork::backdrop_width, artwork::backdrop_height,
                                    artwork::draw_backdrop, folder + "/backdrop.png");
    return icons && backdrop ? 0 : 1;
}
