// How a dialog of the program borrows its skin from the resource pack: bitmaps loaded by ID in
// LoadSkin and handed back in FreeSkin, button strips attached the owner's way, texts looked up
// into QStrings. Every call works without a resource pack too: nothing is loaded, texts are empty.
#pragma once

#include <QString>
#include <cstdint>
#include <string>

#include "platform/bitmap.h"
#include "quillon/app/res/ResourceIds.h"
#include "quillon/skin/SkinTypes.h"

class QWidget;
class vel_SkinBtn;
class vel_SkinImg;

namespace settings {

// The light body of the 500 x 350 frame and the dark text the dialogs write on it.
constexpr COLORREF kLightBack = RGB(241, 241, 241);
constexpr COLORREF kDarkText = RGB(64, 64, 64);
constexpr COLORREF kEditBorder = RGB(91, 147, 209);

// Registers the program-wide tooltip of control ctrlId of dlg with text textId.
void AddResToolTip(QWidget* dlg, int ctrlId, std::int32_t textId);

// The bitmap with that ID, borrowed from the resource manager; kNoBitmap when missing.
platform::HBitmap LoadSkinBitmap(std::int32_t id);
// Detaches img's bitmap and returns it to the resource manager.
void FreeSkinBitmap(vel_SkinImg& img);
// The owner protocol of a skinned button: no stretching, the strip attached, the button fitted
// to one frame and repainted.
void AttachButtonStrip(vel_SkinBtn& button, std::int32_t id);
// Text `id`, cut to capacity - 1 units as the lookup into a buffer of `capacity` code units cuts
// it; empty when missing. Every window looks its texts up here.
std::u16string ResText(std::int32_t id, std::int32_t capacity = 1024);
QString ResQText(std::int32_t id, std::int32_t capacity = 1024);

}  // namespace settings
