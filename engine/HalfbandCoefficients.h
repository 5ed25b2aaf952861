#pragma once

// clang-format off
// Allpass coefficients of the two halfband stages of the 4x oversampler.
// Branch b of a stage runs entries b, b + 2, b + 4, ... in section order.
namespace vesk
{
//                                              index
inline constexpr double stage1Coefficients[8] { 0.04063346092419326,   // 0
                                                0.1505051290226746,    // 1
                                                0.3007570559918741,    // 2
                                                0.4607745049614506,    // 3
                                                0.6095243148961883,    // 4
                                                0.7385038411188573,    // 5
                                                0.8492238103920661,    // 6
                                                0.9497427837050002 };  // 7

inline constexpr double stage2Coefficients[4] { 0.07986642623635744,   // 0
                                                0.28382934487410966,   // 1
                                                0.5453236510711317,    // 2
                                                0.8344118914807366 };  // 3
} // namespace vesk
// clang-format on
