// The resource manager: table lookups, the bitmap path rule, and bitmap loading from the
// component's own resources or from files, with the failure message on every failed load.
// Operations that allocate run inside GuardStatus: no exception leaves the component.
#include "tessel/ResMgr.h"

#include <cstring>
#include <string>

#include "platform/bitmap.h"
#include "platform/known_folders.h"
#include "platform/message_box.h"
#include "platform/utf.h"
#include "tessel/BmpLoader.h"
#include "tessel/EmbeddedResources.h"
#include "tessel/ResourceTables.h"

namespace tessel {
namespace {

using platform::com::kBufferTooSmall;
using platform::com::kFail;
using platform::com::kInvalidPointer;
using platform::com::kOk;

// Folder of the host program's executable (not of this component file), ending in '/'.
std::u16string programFolder() {
  std::u16string exe = platform::ExecutablePath();
  const std::size_t slash = exe.rfind(u'/');
  if (slash == std::u16string::npos) return {};
  exe.resize(slash + 1);
  return exe;
}

// Copies `text` with its terminating zero into the caller's buffer when it fits.
Status copyOut(std::u16string_view text, char16_t** pBuffer, std::int32_t* pCapacity) {
  if (pBuffer == nullptr || pCapacity == nullptr || *pBuffer == nullptr) return kInvalidPointer;
  if (*pCapacity <= 0 || static_cast<std::size_t>(*pCapacity) < text.size() + 1) {
    return kBufferTooSmall;
  }
  std::memcpy(*pBuffer, text.data(), text.size() * sizeof(char16_t));
  (*pBuffer)[text.size()] = 0;
  return kOk;
}

void showLoadFailure(const std::u16string& text) {
  platform::ShowMessageBox(text, kLoadFailedCaption, platform::mb::kOk | platform::mb::kIconError);
}

}  // namespace

Status CResMgr::Init(std::int32_t lLoadType, const char16_t* strResPath) {
  m_lLoadType = lLoadType;
  if (lLoadType == kLoadFromFiles) {
    std::memset(m_szBasePath, 0, sizeof(m_szBasePath));
    if (strResPath != nullptr) {
      const std::size_t n = platform::BoundedLength(strResPath, kResPathUnits - 1);
      std::memcpy(m_szBasePath, strResPath, n * sizeof(char16_t));
    }
  }
  return kOk;
}

Status CResMgr::QueryTxt(std::int32_t lTxtId, char16_t** pStrTxt, std::int32_t* plBufLen) {
  const TextRow* row = FindText(lTxtId);
  if (row == nullptr) return kFail;
  return copyOut(std::u16string_view(row->text, platform::BoundedLength(row->text, kTextUnits)),
                 pStrTxt, plBufLen);
}

Status CResMgr::QueryTxtInfo(const std::uint8_t** ppTxt, std::int32_t* plTxtBytes) {
  if (ppTxt == nullptr || plTxtBytes == nullptr) return kInvalidPointer;
  *ppTxt = reinterpret_cast<const std::uint8_t*>(TextRows());
  *plTxtBytes = static_cast<std::int32_t>(TextRowCount() * sizeof(TextRow));
  return kOk;
}

Status CResMgr::QueryResById(std::int32_t nResId, stResInfo* pResInfo) {
  if (pResInfo == nullptr) return kInvalidPointer;
  const stResInfo* row = FindBitmap(nResId);
  if (row != nullptr) {
    *pResInfo = *row;
  } else {
    std::memset(static_cast<void*>(pResInfo), 0, sizeof(*pResInfo));
  }
  return kOk;
}

std::u16string CResMgr::bitmapPath(std::int32_t nResId) const {
  const stResInfo* row = FindBitmap(nResId);
  if (row == nullptr) return {};
  std::u16string path(m_szBasePath, platform::BoundedLength(m_szBasePath, kResPathUnits));
  if (path.empty()) path = programFolder();
  // The separator is added even after a base that ends in one: "/opt/q/" gives "/opt/q//x.bmp".
  path += u'/';
  path.append(row->szResPathName, platform::BoundedLength(row->szResPathName, kResPathUnits));
  return path;
}

Status CResMgr::QueryResPathById(std::int32_t nResId, char16_t** pStrPath, std::int32_t* pBufLen) {
  return platform::com::GuardStatus([&] {
    const std::u16string path = bitmapPath(nResId);
    if (path.empty()) return kOk;  // no bitmap row: buffer untouched
    // Paths are at most 259 code units; a longer one is refused like a too small buffer.
    if (path.size() > kResPathUnits - 1) return kBufferTooSmall;
    return copyOut(path, pStrPath, pBufLen);
  });
}

Status CResMgr::LoadRes(std::int32_t nResId, std::int32_t nResType, std::uint32_t* pHandle) {
  return platform::com::GuardStatus([&] {
    if (pHandle == nullptr) return kInvalidPointer;
    *pHandle = 0;
    const std::int32_t family = FamilyOf(nResId);

    if (m_lLoadType == kLoadFromFiles) {
      std::u16string path;
      if (family == kFamilyBitmap) {
        path = bitmapPath(nResId);
        if (!path.empty() && path.size() <= kResPathUnits - 1) {
          if (auto bmp = LoadBmpFile(path)) {
            *pHandle = platform::CreateBitmapObject(std::move(*bmp));
            if (*pHandle != 0) return kOk;
          }
        }
      }
      showLoadFailure(path);
      return kOk;
    }

    if (m_lLoadType == kLoadFromComponent) {
      if (family == kFamilyBitmap) {
        if (const stResInfo* row = FindBitmap(nResId)) {
          if (auto bmp = ParseBmp(FindBitmapResource(row->nResource))) {
            *pHandle = platform::CreateBitmapObject(std::move(*bmp));
          }
        }
      } else if (family == kFamilyTemplate) {
        // The component carries no dialog-template resources, and no ID of family 7 matches the
        // template table's single row, so this lookup always ends in the failure message.
        (void)FindTemplate(nResId);
      }
      if (*pHandle == 0) showLoadFailure(platform::ToUtf16(std::to_string(nResId)));
      return kOk;
    }

    return kOk;  // any other load type loads nothing, silently
  });
}

Status CResMgr::FreeRes(std::uint32_t hRes) {
  if (hRes != 0) platform::DeleteBitmapObject(hRes);
  return kOk;
}

Status CResMgr::GetBmpSizeById(std::int32_t nResId, std::int32_t* pWidth, std::int32_t* pHeight) {
  return platform::com::GuardStatus([&] {
    std::uint32_t handle = 0;
    LoadRes(nResId, kResTypeBitmapSize, &handle);
    if (handle != 0) {
      GetBmpSize(handle, pWidth, pHeight);
      FreeRes(handle);
    }
    return kOk;
  });
}

Status CResMgr::GetBmpSize(std::uint32_t hBmp, std::int32_t* pWidth, std::int32_t* pHeight) {
  return platform::com::GuardStatus([&] {
    if (hBmp == 0) return kOk;
    if (pWidth == nullptr || pHeight == nullptr) return kInvalidPointer;
    const auto bmp = platform::BitmapObject(hBmp);
    *pWidth = bmp ? bmp->width : 0;
    *pHeight = bmp ? bmp->height : 0;
    return kOk;
  });
}

}  // namespace tessel
