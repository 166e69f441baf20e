#pragma once
// Running the real program in tests: started as a separate process (no shell) under SDL's
// offscreen video driver and dummy audio driver, and its screenshots read back as pixels.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Math.hpp"

namespace tessaro::e2e {

struct RunResult {
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};

// Starts `program` with `args` in `workDir` and waits for it, at most `timeout`.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::string& workDir, std::chrono::seconds timeout = std::chrono::seconds(60));

// A value of the preference store that a run of the program left in `dataDir`, read after it ended.
struct StoredValue {
    bool present = false;
    double number = 0;
    std::string text;
};
StoredValue ReadStoredValue(const std::string& dataDir, const std::string& key);

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    bool Load(const std::string& path);
    // SDL's window coordinates: origin at the top-left.
    Color32 At(int x, int y) const {
        const std::uint8_t* p =
            &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

}  // namespace tessaro::e2e
