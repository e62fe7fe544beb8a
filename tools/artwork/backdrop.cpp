// The start-page backdrop: a night sky over layered mountain ridges, lit by a moon.
// The ridges get lighter and hazier with distance (aerial perspective) and mist lies
// in the valleys between them; the moon sits high on the right so that the start
// page's title and search field in the centre stay on calm sky.
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "artwork.h"

namespace artwork {
namespace {

constexpr double pi = std::numbers::pi;
constexpr double width = backdrop_width;
constexpr double height = backdrop_height;
constexpr double moon_x = 1215;
constexpr double moon_y = 215;
constexpr double moon_radius = 46;

// A small fixed-seed generator, so that the picture is the same on every run.
class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    double next() {  // in [0, 1)
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state_ >> 11) / 9007199254740992.0;
    }
    double between(double low, double high) { return low + (high - low) * next(); }

  private:
    std::uint64_t state_;
};

void rgb(cairo_pattern_t* p, double offset, int hex, double alpha = 1) {
    cairo_pattern_add_color_stop_rgba(p, offset, ((hex >> 16) & 255) / 255.0,
                                      ((hex >> 8) & 255) / 255.0, (hex & 255) / 255.0, alpha);
}

void sky(cairo_t* cr) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, height * 0.78);
    rgb(p, 0.0, 0x05060f);
    rgb(p, 0.35, 0x0f0f27);
    rgb(p, 0.7, 0x231c46);
    rgb(p, 1.0, 0x4a3574);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
}

void stars(cairo_t* cr) {
    Random random(20240611);
    for (int i = 0; i < 420; ++i) {
        const double x = random.between(0, width);
        // More stars high up, where the sky is darkest.
        const double y = std::pow(random.next(), 1.6) * height * 0.62;
        const double dx = x - moon_x, dy = y - moon_y;
        if (dx * dx + dy * dy < 130 * 130) {
            continue;  // washed out by the moon's glow
        }
        const double r = random.next() < 0.08 ? random.between(1.1, 1.7) : random.between(0.4, 1.0);
        const double fade = 1 - y / (height * 0.7);
        cairo_arc(cr, x, y, r, 0, 2 * pi);
        cairo_set_source_rgba(cr, 0.93, 0.91, 1, random.between(0.35, 0.95) * fade);
        cairo_fill(cr);
    }
}

void moon(cairo_t* cr) {
    cairo_pattern_t* glow = cairo_pattern_create_radial(moon_x, moon_y, moon_radius * 0.8, moon_x,
                                                        moon_y, moon_radius * 8);
    rgb(glow, 0.0, 0xd9cffc, 0.42);
    rgb(glow, 0.18, 0xa894f0, 0.16);
    rgb(glow, 0.55, 0x6f58c8, 0.05);
    rgb(glow, 1.0, 0x6f58c8, 0.0);
    cairo_set_source(cr, glow);
    cairo_paint(cr);
    cairo_pattern_destroy(glow);

    cairo_pattern_t* disc =
        cairo_pattern_create_radial(moon_x - 14, moon_y - 16, 4, moon_x, moon_y, moon_radius);
    rgb(disc, 0.0, 0xfffcf2);
    rgb(disc, 0.7, 0xf1ebf7);
    rgb(disc, 1.0, 0xd8d0ea);
    cairo_arc(cr, moon_x, moon_y, moon_radius, 0, 2 * pi);
    cairo_set_source(cr, disc);
    cairo_fill(cr);
    cairo_pattern_destroy(disc);

    // Faint maria, clipped to the disc.
    cairo_save(cr);
    cairo_arc(cr, moon_x, moon_y, moon_radius, 0, 2 * pi);
    cairo_clip(cr);
    const double spots[][3] = {{-14, -8, 13}, {10, 6, 10}, {-4, 18, 8}, {18, -16, 6}, {-22, 14, 5}};
    for (const auto& s : spots) {
        const double x = moon_x + s[0], y = moon_y + s[1];
        cairo_pattern_t* spot = cairo_pattern_create_radial(x, y, 0, x, y, s[2]);
        rgb(spot, 0.0, 0x9e94bd, 0.28);
        rgb(spot, 1.0, 0x9e94bd, 0.0);
        cairo_arc(cr, x, y, s[2], 0, 2 * pi);
        cairo_set_source(cr, spot);
        cairo_fill(cr);
        cairo_pattern_destroy(spot);
    }
    cairo_restore(cr);
}

// Heights of one ridge line, sampled every `step` pixels: a few broad waves plus
// midpoint displacement for the rocky detail.
std::vector<double> ridge(std::uint64_t seed, double base, double amplitude, double roughness,
                          int step) {
    Random random(seed);
    const int segments = 256;
    std::vector<double> h(segments + 1, 0.0);
    h[0] = random.between(-1, 1);
    h[segments] = random.between(-1, 1);
    double spread = 1.0;
    for (int size = segments; size > 1; size /= 2) {
        for (int i = size / 2; i < segments; i += size) {
            h[i] = (h[i - size / 2] + h[i + size / 2]) / 2 + random.between(-spread, spread);
        }
        spread *= roughness;
    }
    const double phase = random.between(0, 2 * pi);
    const int count = static_cast<int>(width) / step + 2;
    std::vector<double> ys(count);
    for (int k = 0; k < count; ++k) {
        const double x = k * step;
        const double t = x / width * segments;
        const int i = std::min(static_cast<int>(t), segments - 1);
        const double noise = h[i] + (h[i + 1] - h[i]) * (t - i);
        const double waves = std::sin(x / width * 2 * pi * 1.3 + phase) * 0.55 +
                             std::sin(x / width * 2 * pi * 3.1 + phase * 2) * 0.25;
        ys[k] = base - amplitude * (waves + noise * 0.6);
    }
    return ys;
}

struct Layer {
    std::uint64_t seed;
    double base, amplitude, roughness;
    int top_colour, bottom_colour;
    double mist;  // strength of the valley mist laid over the layer behind
};

void ridges(cairo_t* cr) {
    // Far to near: lighter, bluer and flatter far away; dark and rugged in front.
    const Layer layers[] = {
        {11, 560, 70, 0.55, 0x4b3f80, 0x3a3168, 0.0},
        {23, 620, 85, 0.56, 0x342b5e, 0x28224b, 0.22},
        {37, 700, 95, 0.58, 0x221d42, 0x1a1634, 0.26},
        {41, 790, 90, 0.60, 0x151228, 0x100e1f, 0.28},
        {53, 900, 70, 0.62, 0x0b0a15, 0x08070f, 0.24},
    };
    for (const Layer& layer : layers) {
        const int step = 4;
        const std::vector<double> ys =
            ridge(layer.seed, layer.base, layer.amplitude, layer.roughness, step);
        if (layer.mist > 0) {
            // Mist rises from behind this ridge and fades upwards.
            cairo_pattern_t* mist = cairo_pattern_create_linear(
                0, layer.base - layer.amplitude * 1.6, 0, layer.base + 20);
            rgb(mist, 0.0, 0x8d7bd0, 0.0);
            rgb(mist, 1.0, 0x8d7bd0, layer.mist);
            cairo_rectangle(cr, 0, 0, width, height);
            cairo_set_source(cr, mist);
            cairo_fill(cr);
            cairo_pattern_destroy(mist);
        }
        double top = height;
        cairo_move_to(cr, 0, height);
        for (std::size_t k = 0; k < ys.size(); ++k) {
            cairo_line_to(cr, static_cast<double>(k) * step, ys[k]);
            top = std::min(top, ys[k]);
        }
        cairo_line_to(cr, width, height);
        cairo_close_path(cr);
        cairo_pattern_t* body = cairo_pattern_create_linear(0, top, 0, height);
        rgb(body, 0.0, layer.top_colour);
        rgb(body, 1.0, layer.bottom_colour);
        cairo_set_source(cr, body);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(body);

        // Moonlight catches the slopes facing right: a soft light from the moon's side.
        cairo_pattern_t* light =
            cairo_pattern_create_radial(moon_x, moon_y, 50, moon_x, moon_y, 900);
        rgb(light, 0.0, 0xb9a8ff, 0.10);
        rgb(light, 1.0, 0xb9a8ff, 0.0);
        cairo_set_source(cr, light);
        cairo_fill(cr);
        cairo_pattern_destroy(light);
    }
}

// Darkens the corners a little so the centre of the page holds the eye.
void vignette(cairo_t* cr) {
    cairo_pattern_t* p = cairo_pattern_create_radial(width / 2, height * 0.45, height * 0.35,
                                                     width / 2, height * 0.45, width * 0.75);
    rgb(p, 0.0, 0x000000, 0.0);
    rgb(p, 1.0, 0x000000, 0.35);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
}

}  // namespace

void draw_backdrop(cairo_t* cr) {
    sky(cr);
    stars(cr);
    moon(cr);
    ridges(cr);
    vignette(cr);
}

}  // namespace artwork
