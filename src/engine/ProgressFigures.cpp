/*
 * Turns a count of home pieces, which can be recounted from a stored list, into clamped figures
 * and their display text.
 */
#include "engine/ProgressFigures.hpp"

#include <algorithm>
#include <vector>

#include "platform/NumberText.hpp"

namespace tessaro {

std::string ProgressFigures::Text() const {
    return std::to_string(home) + " / " + std::to_string(total) + " \xC2\xB7 " + std::to_string(percent) +
           " %";
}

ProgressFigures MakeProgressFigures(int home, int total) {
    ProgressFigures f;
    f.total = std::max(0, total);
    f.home = std::clamp(home, 0, f.total);
    // Multiplied as long long, since home * 100 would overflow an int above about 21 million. The
    // division rounds down, so 47 of 48 gives 97; an empty puzzle gives 0.
    f.percent = f.total > 0 ? static_cast<int>(static_cast<long long>(f.home) * 100 / f.total) : 0;
    return f;
}

int CountStoredHomePieces(std::string_view homeList, int total) {
    if (total <= 0) return 0;
    std::vector<char> seen(static_cast<size_t>(total), 0);
    int count = 0;
    size_t start = 0;
    // Only parts closed by a bar count: text after the last one is a cut-off record.
    for (size_t bar = homeList.find('|'); bar != std::string_view::npos; bar = homeList.find('|', start)) {
        const std::optional<int> id = numbertext::ParseInt(homeList.substr(start, bar - start));
        start = bar + 1;
        // Repeats are skipped through `seen`, so with a total of 48 "0|3|3|x|99|" counts 2.
        if (!id || *id < 0 || *id >= total || seen[static_cast<size_t>(*id)]) continue;
        seen[static_cast<size_t>(*id)] = 1;
        ++count;
    }
    return count;
}

}  // namespace tessaro
