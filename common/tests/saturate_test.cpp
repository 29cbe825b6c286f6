// SaturateCast: values past the target's range stop at its ends, NaN is 0, fractions truncate.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "common/saturate.h"

namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

TEST(SaturateCast, FloatingValues) {
  const struct {
    double in;
    std::int32_t out;
  } cases[] = {
      {-7.9, -7},       {7.9, 7},          {2147483646.0, 2147483646}, {2147483647.0, kMax},
      {1e300, kMax},    {-1e300, kMin},    {-2147483648.0, kMin},      {std::nan(""), 0},
      {HUGE_VAL, kMax}, {-HUGE_VAL, kMin},
  };
  for (const auto& c : cases) EXPECT_EQ(SaturateCast<std::int32_t>(c.in), c.out) << c.in;
  // A float cannot hold INT32_MAX: its nearest value above the range still saturates.
  EXPECT_EQ(SaturateCast<std::int32_t>(3e30f), kMax);
  EXPECT_EQ(SaturateCast<std::int32_t>(-3e30f), kMin);
}

TEST(SaturateCast, IntegerValues) {
  EXPECT_EQ(SaturateCast<std::int32_t>(std::int64_t{1} << 40), kMax);
  EXPECT_EQ(SaturateCast<std::int32_t>(-(std::int64_t{1} << 40)), kMin);
  EXPECT_EQ(SaturateCast<std::int32_t>(std::int64_t{-5}), -5);
  EXPECT_EQ(SaturateCast<std::int32_t>(std::uint64_t{1} << 63), kMax);
  EXPECT_EQ(SaturateCast<std::uint32_t>(-1), 0u);
  EXPECT_EQ(SaturateCast<int>(static_cast<long long>(kMax) + 1), kMax);
}

}  // namespace
