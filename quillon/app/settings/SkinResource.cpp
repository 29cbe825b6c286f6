// Borrowing and returning skin bitmaps through the resource-pack client.
#include "quillon/app/settings/SkinResource.h"

#include <vector>

#include "common/paths.h"
#include "quillon/services/ResourceClient.h"
#include "quillon/skin/SkinToolTip.h"
#include "quillon/skin/vel_SkinBtn.h"
#include "quillon/skin/vel_SkinImg.h"

namespace settings {

// Fetches bitmaps and texts by ID from the resource manager and hands the bitmaps back. A
// vel_SkinImg holds the handle between LoadSkinBitmap and FreeSkinBitmap, and the caller has to
// pair the two. With no manager, loading yields kNoBitmap and freeing just drops the handle.
platform::HBitmap LoadSkinBitmap(std::int32_t id) {
  std::uint32_t handle = platform::kNoBitmap;
  if (vel_IResMgr* resMgr = ResourceClient::ResMgr()) {
    // A failed lookup leaves no handle, whatever the manager wrote.
    if (resMgr->LoadRes(id, tessel::kResTypeBitmap, &handle) != 0) handle = platform::kNoBitmap;
  }
  return handle;
}

void FreeSkinBitmap(vel_SkinImg& img) {
  // Detached first, so img no longer refers to a bitmap that the manager may release.
  const platform::HBitmap h = img.Detach();
  if (h == platform::kNoBitmap) return;
  if (vel_IResMgr* resMgr = ResourceClient::ResMgr()) resMgr->FreeRes(h);
}

void AttachButtonStrip(vel_SkinBtn& button, std::int32_t id) {
  button.m_bStretch = false;
  button.m_img.Attach(LoadSkinBitmap(id));
  if (!button.m_bStretch) FitToFrame(button);
  button.update();
}

std::u16string ResText(std::int32_t id, std::int32_t capacity) {
  // At least one zeroed unit is allocated, so a capacity of 0 or less still leaves a terminator
  // for the string built below.
  std::vector<char16_t> buffer(static_cast<std::size_t>(capacity > 0 ? capacity : 1), u'\0');
  ResourceClient::QueryText(id, buffer.data(), static_cast<std::int32_t>(buffer.size()));
  return std::u16string(buffer.data());
}

QString ResQText(std::int32_t id, std::int32_t capacity) {
  return QString::fromStdU16String(ResText(id, capacity));
}

void AddResToolTip(QWidget* dlg, int ctrlId, std::int32_t textId) {
  skin::AddToolTip(dlg, ResText(textId, kMaxPath).c_str(), ctrlId);
}

}  // namespace settings
