#pragma once
// Writing whole files so that a reader, or the next start after a crash, finds the old file or the
// new one, never half of one.
#include <cstdint>
#include <span>
#include <string>

namespace tessaro {

// Writes `bytes` into a temporary file beside `path`, flushes it to the disk, then renames it over
// `path`. False on failure, with the system's reason in `error` when given; no temporary file is
// left behind.
bool WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                         std::string* error = nullptr);

}  // namespace tessaro
