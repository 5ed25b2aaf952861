#pragma once

#include <cstddef>
#include <cstdint>

/** The entry every fuzz target defines: libFuzzer calls it with each input,
    and the replay program with each file of a kept corpus. */
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);
