#pragma once
// Temporary base of CDIB until the toolkit's bitmap class is in the tree: the
// size in pixels, as the bitmap class holds it.

#include <cstdint>

class DIBBase
{
public:
    virtual ~DIBBase() = default;
    int32_t getWidth() const { return width; }
    int32_t getHeight() const { return height; }

protected:
    int32_t width = 0;
    int32_t height = 0;
};
