#pragma once
// Reading the attributes of a layout element. Only the standard library: the
// simulated host's tool reads the module's layout with these too.
//
// The layout writes most values without quotes ("tag=kGUIPanel x=0"); the XML
// reader keeps such a value as the name of an extra, empty-valued attribute
// right behind its owner. The lookup pairs them up again, so a value reads the
// same with or without quotes. `VGEditor`'s attribute getters are these
// (bitmaps are in LayoutBuilder.h).
//
// Context: the user-interface thread while an editor builds its views, or
// the tool reading the module's layout; the functions keep no state.

#include <cstdint>

/// The value text of the attribute `name` (ASCII letters compared without
/// regard to case) in a reader attribute list (name, value, ..., null), or
/// null when the list is null or holds no such attribute.
const char* findLayoutAttribute(char** attributes, const char* name);

/// A decimal integer as "%d" reads one: leading white space, an optional
/// sign, the digits up to the first other character; 0 for null or no digit.
/// Values beyond the 32-bit range saturate.
int32_t readLayoutInt(const char* value);
/// The same in hexadecimal as "%x" reads it (an optional "0x"); the 32-bit
/// pattern of the value, saturating at 0xFFFFFFFF.
int32_t readLayoutHex(const char* value);
/// false for null; "true" and "false" in any case; otherwise readLayoutInt != 0.
bool readLayoutBool(const char* value);
