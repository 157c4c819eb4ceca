#pragma once
// The editor's palette: cool slate neutrals, a warm white for text, one gold
// accent for values and lit states, and the steel blue of modulation (the
// knob modulation ring and the LFO graph fill are drawn by the widgets in
// these blues, so the art takes them up rather than fighting them).
//
// Contrast on the plate colour: text 11:1, secondary text 5:1, accent 7:1.

#include "tools/artgen/Canvas.h"

namespace art::palette {

// Neutrals, dark to light.
constexpr Colour kShadow{8, 9, 11};          ///< drop shadows (painted translucent)
constexpr Colour kWell{20, 22, 26};          ///< recessed value fields, graph backdrop
constexpr Colour kWindow{27, 30, 35};        ///< the window behind the sections
constexpr Colour kPlate{37, 41, 47};         ///< section plates
constexpr Colour kPlateLift{47, 52, 60};     ///< a hovered or open plate
constexpr Colour kBarTop{45, 49, 56};        ///< top bar, first row
constexpr Colour kBarBottom{33, 36, 42};     ///< top bar, last row above its edge
constexpr Colour kBarEdge{15, 16, 19};       ///< the line under the top bar
constexpr Colour kFrameDim{53, 58, 66};      ///< plate frames, grooves, ticks
constexpr Colour kFrame{76, 82, 93};         ///< dividers and frames that must show
constexpr Colour kKnobBody{58, 63, 72};      ///< the knob's cap
constexpr Colour kKnobRim{96, 103, 115};     ///< the cap's lighter rim

// Text.
constexpr Colour kText{236, 230, 218};       ///< captions and names
constexpr Colour kTextDim{150, 156, 166};    ///< secondary captions, quiet states
constexpr Colour kWhite{255, 255, 255};      ///< the widgets' own value text colour

// Accent. (The second accent, modulation's steel blue - the knob ring at
// 135, 167, 191, the graph fill at 12, 40, 61, the value units at 87, 133,
// 166 - is painted by the widgets themselves.)
constexpr Colour kAccent{231, 184, 95};      ///< values, lit states, pointers
constexpr Colour kAccentDeep{94, 74, 40};    ///< the plate under a lit state

}  // namespace art::palette
