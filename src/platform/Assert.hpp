#pragma once
// Programmer errors: a call out of order, an index the caller must have checked, a scene built
// without a part it needs. They stop the program at once with the condition, the place and a
// sentence, in every build type: unlike assert(), TESSARO_ASSERT stays on under NDEBUG
// (RelWithDebInfo and Release). Expected failures (bad input, a missing file) are never asserted:
// they are returned or logged.
#include <string_view>

namespace tessaro::detail {
[[noreturn]] void AssertionFailed(const char* condition, std::string_view message, const char* file,
                                  int line);
}  // namespace tessaro::detail

// `message` is evaluated only when the condition fails, so it may build a string.
#define TESSARO_ASSERT(condition, message) \
    (static_cast<bool>(condition)          \
         ? static_cast<void>(0)            \
         : ::tessaro::detail::AssertionFailed(#condition, (message), __FILE__, __LINE__))
