#pragma once

// A positive double r split into m 2^e with m in (1/sqrt 2, sqrt 2], on its
// bits, where the series of a logarithm converge fast. Adding `carry` to r's
// bits carries into the exponent field exactly where r's fraction lies above
// that of sqrt 2, so (bits + carry) >> 52 is e + 1023, and subtracting e from
// the exponent field leaves m. Constants only, so that files built for
// different instruction sets may all include it.

#include <cstdint>

namespace vesk::exponentsplit
{
inline constexpr std::uint64_t fractionBits = 0x000fffffffffffffull;
inline constexpr std::uint64_t sqrtTwoFraction = 0x0006a09e667f3bcdull;
inline constexpr std::uint64_t carry = fractionBits - sqrtTwoFraction;
inline constexpr std::uint64_t oneBits = 0x3ff0000000000000ull; // 1023 << 52
} // namespace vesk::exponentsplit
