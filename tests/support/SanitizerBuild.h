#pragma once

// Which sanitizer this build carries. GCC announces each through its own
// macro, clang only through __has_feature.

// Whether this is the thread sanitizer's build. Its runtime brings its own
// allocation and mutex functions, which a test program cannot replace, so the
// counters that replace them count nothing there (the other builds count).
#if defined(__SANITIZE_THREAD__)
#define VESK_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VESK_THREAD_SANITIZER 1
#endif
#endif

#ifndef VESK_THREAD_SANITIZER
#define VESK_THREAD_SANITIZER 0
#endif

// Whether this is AddressSanitizer's build.
#if defined(__SANITIZE_ADDRESS__)
#define VESK_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VESK_ADDRESS_SANITIZER 1
#endif
#endif

#ifndef VESK_ADDRESS_SANITIZER
#define VESK_ADDRESS_SANITIZER 0
#endif
