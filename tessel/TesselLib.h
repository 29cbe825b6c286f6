// The resource pack's public interface, type library TesselLib 1.0 (tessel.idl describes the
// same declarations): identifiers, the records stResInfo, _stKVerInfo and _stKernelHead, and the
// interfaces vel_IResMgr and vel_IKernelData. The main program includes this header and reaches
// the component only through Kestrel and these interfaces; it never links the component file.
#pragma once

#include <cstdint>

#include "platform/com.h"

namespace tessel {

using platform::com::Guid;
using platform::com::Status;

// {BD1FD7AE-A8F1-44F8-A6A2-D03898E5C56E}
inline constexpr Guid LIBID_TesselLib = {
    0xBD1FD7AE, 0xA8F1, 0x44F8, {0xA6, 0xA2, 0xD0, 0x38, 0x98, 0xE5, 0xC5, 0x6E}};
// {F0142BB2-23A1-4FBC-AE15-1A34FCC38C9F}
inline constexpr Guid APPID_Tessel = {
    0xF0142BB2, 0x23A1, 0x4FBC, {0xAE, 0x15, 0x1A, 0x34, 0xFC, 0xC3, 0x8C, 0x9F}};
// {AEF81149-A28E-4E44-9D0C-9767160FF93A}
inline constexpr Guid CLSID_ResMgr = {
    0xAEF81149, 0xA28E, 0x4E44, {0x9D, 0x0C, 0x97, 0x67, 0x16, 0x0F, 0xF9, 0x3A}};
// {DF5F11B4-BDE2-4BB9-9EEC-709FD76A512F}
inline constexpr Guid CLSID_KernelData = {
    0xDF5F11B4, 0xBDE2, 0x4BB9, {0x9E, 0xEC, 0x70, 0x9F, 0xD7, 0x6A, 0x51, 0x2F}};
// {A2FC7D90-0F4E-4A42-A72F-D48A3AE63654}
inline constexpr Guid IID_vel_IResMgr = {
    0xA2FC7D90, 0x0F4E, 0x4A42, {0xA7, 0x2F, 0xD4, 0x8A, 0x3A, 0xE6, 0x36, 0x54}};
// {A4ABE805-719D-48CB-9C70-B4DD6CC3D9AB}
inline constexpr Guid IID_vel_IKernelData = {
    0xA4ABE805, 0x719D, 0x48CB, {0x9C, 0x70, 0xB4, 0xDD, 0x6C, 0xC3, 0xD9, 0xAB}};

// Load types of vel_IResMgr::Init.
constexpr std::int32_t kLoadFromFiles = 1;
constexpr std::int32_t kLoadFromComponent = 2;

// Resource types a caller names to vel_IResMgr::LoadRes. The manager loads by the ID's family
// (ResourceTables.h) and does not tell the types apart.
constexpr std::int32_t kResTypeBitmap = 1;      // a skin bitmap for a window
constexpr std::int32_t kResTypeBitmapSize = 2;  // a bitmap loaded to be measured (GetBmpSizeById)

constexpr int kResPathUnits = 260;  // code units of stResInfo::szResPathName
constexpr int kTextUnits = 1024;    // code units of a text row and of the callers' text buffers

}  // namespace tessel

// Records and interfaces keep the type library's names at global scope.

struct stResInfo {
  std::int32_t nResId;
  std::int32_t nResource;
  char16_t szResPathName[tessel::kResPathUnits];
};

struct _stKVerInfo {
  std::int32_t nAppId;
  std::int32_t nAppType;
  std::int32_t nAppNo;
  std::int32_t nAppSrc;
  std::int32_t nAppVer;  // major in the upper 16 bits, minor in the lower 16 bits
  std::int32_t nBuyMethod;
  std::int32_t nParam0;
  std::int32_t nParam1;
  std::int32_t nParam2;
  std::int32_t nParam3;
};

struct _stKernelHead {
  std::uint32_t dwDataSize;  // bytes of the whole block handed out (256)
  _stKVerInfo stVerInfo;
};

static_assert(sizeof(stResInfo) == 528);
static_assert(sizeof(_stKernelHead) == 44);

// Texts, bitmaps and bitmap paths by 32-bit ID. Every operation returns 0 on success.
// Buffers: QueryTxt and QueryResPathById read the caller's buffer pointer through pStrTxt/pStrPath
// and its capacity in code units through plBufLen/pBufLen and write neither. A text or path that
// does not fit with its terminating zero is refused with kBufferTooSmall, the buffer untouched.
class vel_IResMgr : public platform::com::IUnknown {
 public:
  virtual tessel::Status Init(std::int32_t lLoadType, const char16_t* strResPath) = 0;
  virtual tessel::Status QueryTxt(std::int32_t lTxtId, char16_t** pStrTxt,
                                  std::int32_t* plBufLen) = 0;
  virtual tessel::Status QueryTxtInfo(const std::uint8_t** ppTxt, std::int32_t* plTxtBytes) = 0;
  virtual tessel::Status QueryResById(std::int32_t nResId, stResInfo* pResInfo) = 0;
  virtual tessel::Status QueryResPathById(std::int32_t nResId, char16_t** pStrPath,
                                          std::int32_t* pBufLen) = 0;
  // *pHandle receives a platform bitmap handle (platform/bitmap.h) owned by the caller, who
  // returns it with FreeRes; 0 when nothing was loaded.
  virtual tessel::Status LoadRes(std::int32_t nResId, std::int32_t nResType,
                                 std::uint32_t* pHandle) = 0;
  virtual tessel::Status FreeRes(std::uint32_t hRes) = 0;
  virtual tessel::Status GetBmpSizeById(std::int32_t nResId, std::int32_t* pWidth,
                                        std::int32_t* pHeight) = 0;
  virtual tessel::Status GetBmpSize(std::uint32_t hBmp, std::int32_t* pWidth,
                                    std::int32_t* pHeight) = 0;

 protected:
  ~vel_IResMgr() = default;
};

// The product data block: QueryDataSize gives its size (256); QueryKernelData copies the whole
// block, an _stKernelHead followed by zero bytes, into a caller buffer of at least that size.
class vel_IKernelData : public platform::com::IUnknown {
 public:
  virtual tessel::Status QueryKernelData(_stKernelHead* pKernelData) = 0;
  virtual tessel::Status QueryDataSize(std::int32_t* pDataSize) = 0;

 protected:
  ~vel_IKernelData() = default;
};
