// The windows' access to the resource pack: texts by ID (with the capacity of the buffer the text
// is looked up into), items of list texts, and skin bitmaps lent to a dialog and given back.
#pragma once

#include <QString>
#include <cstdint>
#include <string>

#include "platform/bitmap.h"

class vel_SkinBtn;
class vel_SkinImg;

// Text `id`, cut to capacity - 1 units as the lookup cuts it; empty when missing.
std::u16string ResText(std::int32_t id, std::int32_t capacity = 1024);
QString ResQText(std::int32_t id, std::int32_t capacity = 1024);
// Item `index` of list text `id` (cut at line feeds); empty when the text or item is missing.
std::u16string ResListItem(std::int32_t id, int index);

// Borrows bitmap `id` from the resource manager; kNoBitmap when it cannot.
platform::HBitmap LoadSkinBitmap(std::int32_t id);
// Detaches the bitmap of `img` and returns it to the resource manager.
void FreeSkinBitmap(vel_SkinImg& img);
// The owner protocol of a skinned button: borrow the strip, attach it and fit the button to one
// frame.
void AttachButtonStrip(vel_SkinBtn& button, std::int32_t id);
