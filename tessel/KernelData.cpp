// The product data object: fills its 256-byte block once and copies it out on request.
#include "tessel/KernelData.h"

#include <cstring>

namespace tessel {

CKernelData::CKernelData() {
  std::memset(m_block, 0, sizeof(m_block));
  _stKernelHead head{};
  head.dwDataSize = kKernelDataBytes;
  head.stVerInfo.nAppId = 4004;
  head.stVerInfo.nAppType = 1;
  head.stVerInfo.nAppNo = 1;
  head.stVerInfo.nAppSrc = 0;
  head.stVerInfo.nAppVer = 0x00010001;  // 1.1
  head.stVerInfo.nBuyMethod = 1;
  std::memcpy(m_block, &head, sizeof(head));
}

Status CKernelData::QueryKernelData(_stKernelHead* pKernelData) {
  if (pKernelData == nullptr) return platform::com::kInvalidPointer;
  // The caller's buffer holds the whole block (QueryDataSize bytes), not just the head record.
  std::memcpy(static_cast<void*>(pKernelData), m_block, sizeof(m_block));
  return platform::com::kOk;
}

Status CKernelData::QueryDataSize(std::int32_t* pDataSize) {
  if (pDataSize == nullptr) return platform::com::kInvalidPointer;
  *pDataSize = kKernelDataBytes;
  return platform::com::kOk;
}

}  // namespace tessel
