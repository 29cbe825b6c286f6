// CKernelData (coclass KernelData): the product data block, 256 bytes built at construction —
// an _stKernelHead (size 256, product 4004, type 1, number 1, source 0, version 1.1, buy method 1,
// four zero parameters) followed by zero bytes. The block never changes afterwards.
#pragma once

#include <cstdint>

#include "tessel/TesselLib.h"

namespace tessel {

constexpr std::int32_t kKernelDataBytes = 256;

class CKernelData : public vel_IKernelData {
 public:
  using Interface = vel_IKernelData;
  static constexpr const Guid& kInterfaceId = IID_vel_IKernelData;

  CKernelData();

  Status QueryKernelData(_stKernelHead* pKernelData) override;
  Status QueryDataSize(std::int32_t* pDataSize) override;

 protected:
  ~CKernelData() = default;

 private:
  alignas(4) std::uint8_t m_block[kKernelDataBytes];
};

}  // namespace tessel
