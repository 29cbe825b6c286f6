// CResMgr (coclass ResMgr): answers texts from TextTable, bitmaps and their paths from
// BitmapTable, by 32-bit ID. State: the load type (1 after construction: bitmaps from files next to
// the program) and the base folder for those files (empty: the running program's folder).
// Bitmaps are handed out as platform bitmap handles that belong to the caller until FreeRes.
// A bitmap that cannot be loaded is reported with the "Load resource failed!" message box.
#pragma once

#include <cstdint>
#include <string>

#include "tessel/TesselLib.h"

namespace tessel {

class CResMgr : public vel_IResMgr {
 public:
  using Interface = vel_IResMgr;
  static constexpr const Guid& kInterfaceId = IID_vel_IResMgr;

  CResMgr() = default;

  Status Init(std::int32_t lLoadType, const char16_t* strResPath) override;
  Status QueryTxt(std::int32_t lTxtId, char16_t** pStrTxt, std::int32_t* plBufLen) override;
  Status QueryTxtInfo(const std::uint8_t** ppTxt, std::int32_t* plTxtBytes) override;
  Status QueryResById(std::int32_t nResId, stResInfo* pResInfo) override;
  Status QueryResPathById(std::int32_t nResId, char16_t** pStrPath, std::int32_t* pBufLen) override;
  Status LoadRes(std::int32_t nResId, std::int32_t nResType, std::uint32_t* pHandle) override;
  Status FreeRes(std::uint32_t hRes) override;
  Status GetBmpSizeById(std::int32_t nResId, std::int32_t* pWidth, std::int32_t* pHeight) override;
  Status GetBmpSize(std::uint32_t hBmp, std::int32_t* pWidth, std::int32_t* pHeight) override;

 protected:
  ~CResMgr() = default;

 private:
  // Base folder + '/' + the row's file name; empty when the ID has no bitmap row.
  std::u16string bitmapPath(std::int32_t nResId) const;

  std::int32_t m_lLoadType = kLoadFromFiles;
  char16_t m_szBasePath[kResPathUnits] = {};
};

// Caption of the failure message box.
inline constexpr char16_t kLoadFailedCaption[] = u"Load resource failed!";

}  // namespace tessel
