/*
 * Resolves a layout attribute's resource id to a bitmap from the cache.
 */
#include "editor_toolkit/LayoutBuilder.h"

#include "editor_toolkit/EditorResources.h"

CDIB* readLayoutBitmap(const char* value)
{
    const int32_t id = readLayoutInt(value);
    return id != 0 ? getCachedBitmap(id) : nullptr;
}
