// The chrome's colours, straight RGBA. One place so that the tab strip, toolbar,
// rail, start page and menus stay one family.
#pragma once

#include "render/color.h"

namespace tavnor::shell::palette {

using render::Color;

inline constexpr Color strip{0x15, 0x14, 0x1B, 0xFF};       // tab strip, rail, address field
inline constexpr Color bar{0x23, 0x22, 0x2D, 0xFF};         // toolbar, active tab, chip, list menus
inline constexpr Color menu{0x23, 0x1F, 0x2F, 0xFF};        // engine and settings menus
inline constexpr Color text{0xF8, 0xF7, 0xFF, 0xFF};        // main labels
inline constexpr Color muted{0xC1, 0xBE, 0xD2, 0xFF};       // address text, placeholders, entries
inline constexpr Color menu_title{0xF9, 0xF6, 0xFF, 0xFF};  // menu titles and rows
inline constexpr Color menu_note{0xC9, 0xB9, 0xEA, 0xFF};   // menu subtitle, save failure
inline constexpr Color check{0xA0, 0x82, 0xDF, 0xFF};       // the mark of the chosen engine
inline constexpr Color focus_ring{0x9B, 0x7B, 0xEE, 0xDC};  // address field with focus
inline constexpr Color search_box{0x17, 0x16, 0x20, 0xF0};  // start-page search field
inline constexpr Color tile{0x14, 0x14, 0x1D, 0xE9};        // start-page shortcut tiles
inline constexpr Color menu_row{0x2D, 0x27, 0x3D, 0xFF};
inline constexpr Color menu_row_chosen{0x4D, 0x37, 0x74, 0xFF};
inline constexpr Color page_background{0xFF, 0xFF, 0xFF, 0xFF};

// Hover highlight: this colour with alpha from the control's hover strength.
inline constexpr Color highlight{0xB1, 0x98, 0xFF, 0};
inline constexpr float highlight_alpha_scale = 76;

}  // namespace tavnor::shell::palette
