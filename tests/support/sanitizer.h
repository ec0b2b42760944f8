// Whether this program is built with AddressSanitizer or ThreadSanitizer:
// GCC says so by __SANITIZE_ADDRESS__ and __SANITIZE_THREAD__, clang by
// __has_feature. Tests that would measure the sanitizer's own memory or
// speed rather than the program's ask this.
#pragma once

namespace testsupport {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
inline constexpr bool kSanitized = __has_feature(address_sanitizer) || __has_feature(thread_sanitizer);
#else
inline constexpr bool kSanitized = false;
#endif

}  // namespace testsupport
