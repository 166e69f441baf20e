/*
 * Starts a program as a child process and brings back what it left behind: exit code and log text,
 * one row of its SQLite preference store, or a PNG as RGBA bytes. Nothing here throws on its own
 * account when a step fails; the result keeps its defaults instead, so callers look at exitCode,
 * present or the return value of Load.
 */
#include "ProgramRunner.hpp"

#include <signal.h>
#include <sqlite3.h>

#include <fstream>
#include <sstream>

#include "ChildProcess.hpp"

#define STBI_ONLY_PNG
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace tessaro::e2e {

// Starts the program without a shell and waits for it, at most `timeout`.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::string& workDir, std::chrono::seconds timeout) {
    RunResult result;
    const std::string logPath = workDir + "/output.txt";
    test::ChildProcess child;
    std::string error;
    if (!child.Start(program, args, logPath, error)) {
        result.output = error;
        return result;
    }
    if (!child.Wait(timeout)) {
        // The second wait collects the killed child. Unless it reports a regular exit, exitCode
        // keeps its initial -1.
        child.Signal(SIGKILL);
        child.Wait(std::chrono::seconds(10));
        result.output = "timed out\n";
    }
    if (child.exited()) result.exitCode = child.exitCode();
    std::ifstream log(logPath);
    std::stringstream text;
    text << log.rdbuf();
    // Appended, so after a timeout the log printed so far follows the "timed out" line.
    result.output += text.str();
    return result;
}

StoredValue ReadStoredValue(const std::string& dataDir, const std::string& key) {
    StoredValue v;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2((dataDir + "/prefs.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* q = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &q, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(q, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(q) == SQLITE_ROW) {
                v.present = true;
                v.number = sqlite3_column_double(q, 0);
                const unsigned char* t = sqlite3_column_text(q, 0);
                // SQLite returns a null pointer for an SQL NULL, which std::string must not be
                // given.
                v.text = t ? reinterpret_cast<const char*>(t) : "";
            }
        }
        sqlite3_finalize(q);
    }
    // Outside the if because sqlite3_open_v2 usually hands out a handle even when it fails, and
    // closing null does nothing.
    sqlite3_close(db);
    return v;
}

bool Picture::Load(const std::string& path) {
    int n = 0;
    stbi_uc* data = stbi_load(path.c_str(), &width, &height, &n, 4);
    if (!data) return false;
    // The 4 passed to stbi_load forces four channels whatever the file holds, so 1280 x 720 gives
    // 3,686,400 bytes.
    rgba.assign(data, data + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    stbi_image_free(data);
    return true;
}

}  // namespace tessaro::e2e
