// The resolution an encoded picture states about itself. A page shows an image at some size; the
// pixels over that size give the image's resolution there, and a document that embeds the image
// sizes it by that resolution (scriba reads it back). PNG: a pHYs chunk in pixels per metre,
// after IHDR (an existing one is replaced). JPEG: the density of a JFIF APP0 segment, patched in
// place; a JPEG without one is left unchanged, since adding a JFIF marker can change how readers
// take its colours.
#pragma once

#include <cstdint>
#include <vector>

namespace folium::png {

// The dots per inch of `pixelsWide` x `pixelsHigh` pixels shown over `shownWidth` x `shownHeight`
// points, one figure for both axes (the shown area may be rotated); 0 when any size is not above 0.
double shownResolution(double pixelsWide, double pixelsHigh, double shownWidth, double shownHeight);

// Writes `dpi` into the PNG or JPEG bytes; other bytes, or dpi outside 1..65535, stay unchanged.
// False when nothing was written. May throw std::bad_alloc.
bool stampResolution(std::vector<std::uint8_t>& bytes, double dpi);

}  // namespace folium::png
