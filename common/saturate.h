// Conversions to an integer type that clamp to its range instead of wrapping or, for a floating
// value out of range, being undefined. The numbers they take come from files and other components
// (coordinates, page counts, sizes) and may be absurd; a clamped value keeps the arithmetic after
// it sound. Floating values are truncated toward zero, NaN becomes 0.
#pragma once

#include <limits>
#include <type_traits>
#include <utility>

template <typename To, typename From>
constexpr To SaturateCast(From value) {
  static_assert(std::is_integral_v<To> && std::is_arithmetic_v<From>);
  constexpr To kMin = std::numeric_limits<To>::min();
  constexpr To kMax = std::numeric_limits<To>::max();
  if constexpr (std::is_floating_point_v<From>) {
    if (value != value) return 0;  // NaN
    if (value >= static_cast<From>(kMax)) return kMax;
    if (value <= static_cast<From>(kMin)) return kMin;
    return static_cast<To>(value);
  } else {
    if (std::cmp_less(value, kMin)) return kMin;
    if (std::cmp_greater(value, kMax)) return kMax;
    return static_cast<To>(value);
  }
}
