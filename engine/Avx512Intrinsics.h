#pragma once

// The intrinsics for the files built with AVX-512. GCC 12's AVX-512 header
// trips its own uninitialised-value warning on the placeholder operands of
// unmasked operations, so the including file has that warning off from here
// on.
#if defined(__GNUC__) && ! defined(__clang__)
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <immintrin.h>
