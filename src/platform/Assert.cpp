/*
 * Reports a failed TESSARO_ASSERT on stderr and ends the process through abort.
 */
#include "platform/Assert.hpp"

#include <cstdio>
#include <cstdlib>

namespace tessaro::detail {

void AssertionFailed(const char* condition, std::string_view message, const char* file, int line) {
    // The length is passed because a string_view need not end in a null character.
    std::fprintf(stderr, "%s:%d: programmer error: %.*s (%s)\n", file, line, static_cast<int>(message.size()),
                 message.data(), condition);
    std::fflush(stderr);
    std::abort();
}

}  // namespace tessaro::detail
