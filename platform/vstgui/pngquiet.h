// libpng reports for the toolkit stand-in: failures become return values
// (through the longjmp the caller set up), nothing is printed.
#pragma once

#include <png.h>

namespace VSTGUI {
namespace detail {

[[noreturn]] inline void quietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
inline void quietWarning(png_structp, png_const_charp) {}

}  // namespace detail
}  // namespace VSTGUI
