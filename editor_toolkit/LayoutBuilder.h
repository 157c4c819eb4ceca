#pragma once
// The layout's bitmap attributes, beside the plain attribute readers.
//
// Context: the user-interface thread, while an editor builds its views.

#include "editor_toolkit/LayoutAttributes.h"

class CDIB;

/// The cached bitmap of the integer resource id; null for 0 or no value.
CDIB* readLayoutBitmap(const char* value);
