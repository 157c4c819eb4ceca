#pragma once
// The editor's artwork: every PNG resource the layout and the widgets use,
// drawn from code.

#include <map>
#include <string>

#include "tools/artgen/Canvas.h"

namespace art {

/// Every image by resource id.
using Artwork = std::map<int, Canvas>;

/// Draws the whole set. Throws std::runtime_error when a caption needs a
/// glyph the faces lack.
Artwork makeArtwork();

/// Pictures of the editor put together from the artwork at the layout's
/// positions (for looking at the art, not shipped): name -> picture.
std::map<std::string, Canvas> makePreviews(const Artwork& artwork);

}  // namespace art
