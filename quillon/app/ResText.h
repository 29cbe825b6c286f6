// The windows' access to the resource pack: texts by ID (with the capacity of the buffer the text
// is looked up into), items of list texts, and skin bitmaps lent to a dialog and given back.
#pragma once

#include <QString>
#include <cstdint>
#include <string>

#include "platform/bitmap.h"
#include "quillon/app/settings/SkinResource.h"

// Texts by ID (cut to capacity - 1 units as the lookup cuts them; empty when missing).
using settings::ResQText;
using settings::ResText;
// Item `index` of list text `id` (cut at line feeds); empty when the text or item is missing.
std::u16string ResListItem(std::int32_t id, int index);

// Skin bitmaps lent to a dialog and given back, one copy for every window.
using settings::AttachButtonStrip;
using settings::FreeSkinBitmap;
using settings::LoadSkinBitmap;
