// Saving textures as PNG files in the data folder and loading images from addresses.
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "imaging/PixelAccess.hpp"
#include "imaging/TextureUtility.hpp"
#include "platform/Files.hpp"
#include "platform/ImageCodec.hpp"
#include "platform/World.hpp"

#if TESSARO_IMAGING_HAS_WEB
#include "platform/web/WebClient.hpp"
#endif

namespace tessaro {

using namespace imaging;

namespace {

// --- Saving ----------------------------------------------------------------------------------------

// A name that stays a file of the data folder itself: no folder separators, no "..", nothing
// unprintable, not empty.
bool IsPlainFileName(std::string_view name) {
    if (name.empty() || name.find("..") != std::string_view::npos) return false;
    for (char c : name) {
        auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7f) return false;
    }
    return true;
}

std::string ErrnoText() {
    return std::strerror(errno);
}

// Outside text as it goes into a log line: control characters written as escapes, so that a name
// or an address cannot break the line or fake another one.
std::string Printable(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (char c : text) {
        auto u = static_cast<unsigned char>(c);
        if (c == '\n') {
            out += "\\n";
        } else if (u < 0x20 || u == 0x7f) {
            out += "\\x";
            out += kHex[u >> 4];
            out += kHex[u & 0xF];
        } else {
            out.push_back(c);
        }
    }
    return out;
}

void LogError(const std::string& text) {
    if (World::Exists()) World::Get().log.Error(text);
}

// --- Loading ---------------------------------------------------------------------------------------

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The local path of what follows "file://": an optional "localhost" host, then the path with its
// %XX escapes decoded. Empty when the path would hold a NUL.
std::string LocalPath(std::string_view rest) {
    if (StartsWithNoCase(rest, "localhost/")) rest.remove_prefix(9);
    std::string path;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        int hi = 0, lo = 0;
        if (rest[i] == '%' && i + 2 < rest.size() && (hi = HexDigit(rest[i + 1])) >= 0 &&
            (lo = HexDigit(rest[i + 2])) >= 0) {
            path.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else {
            path.push_back(rest[i]);
        }
    }
    if (path.find('\0') != std::string::npos) return {};
    return path;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The whole file, up to what the decoder takes (its lengths are ints). False with `error` set
// when it cannot be read.
bool ReadFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    std::error_code ec;
    if (!file) {
        error = "Couldn't open " + path + ": " + ErrnoText();
        return false;
    }
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        error = "Couldn't read " + path + ": " + ec.message();
        return false;
    }
    if (size > static_cast<std::uintmax_t>(std::numeric_limits<int>::max())) {
        error = "The file " + path + " is too large to be an image this game loads";
        return false;
    }
    bytes.resize(static_cast<std::size_t>(size));
    if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
        error = "Couldn't read " + path + ": " + ErrnoText();
        return false;
    }
    return true;
}

std::shared_ptr<Texture> LoadFile(std::string_view rest, std::string& error) {
    const std::string path = LocalPath(rest);
    if (path.empty()) {
        error = "The file address holds no usable path";
        return nullptr;
    }
    std::vector<std::uint8_t> bytes;
    if (!ReadFile(path, bytes, error)) return nullptr;
    const int length = static_cast<int>(bytes.size());
    int w = 0, h = 0;
    // The header first: a huge image is refused before any memory is taken for its pixels.
    if (!stb::Info(bytes.data(), length, w, h)) {
        error = "Not a PNG or JPEG image: " + path + " (" + stb::FailureReason() + ")";
        return nullptr;
    }
    if (w < 1 || h < 1 || w > Texture::kMaxSide || h > Texture::kMaxSide) {
        error = "The image " + path + " is " + std::to_string(w) + "x" + std::to_string(h) +
                " pixels; the largest side loaded is " + std::to_string(Texture::kMaxSide);
        return nullptr;
    }
    if (!PngChunksFit(bytes)) {
        error = "Damaged PNG " + path + ": a chunk runs past the end of the file";
        return nullptr;
    }
    std::uint8_t* rgba = stb::LoadRgba(bytes.data(), length, w, h);
    if (!rgba) {
        error = "Couldn't decode " + path + ": " + stb::FailureReason();
        return nullptr;
    }
    auto texture = TextureFromTopDownRgba(rgba, w, h);
    stb::Free(rgba);
    texture->name = std::filesystem::path(path).stem().string();
    texture->Apply();
    return texture;
}

std::shared_ptr<Texture> Download(std::string_view address, std::string& error) {
#if TESSARO_IMAGING_HAS_WEB
    // A client of its own, so that waiting here moves no other transfer of the game along.
    WebClient client;
    std::shared_ptr<WebRequest> request = client.FetchTexture(std::string(address));
    // The client ends every request within its timeouts; the deadline only guards against a
    // request that never reports.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(client.defaults().totalTimeoutMs + 5'000);
    while (!request->done()) {
        client.BeginFrame();
        if (request->done()) break;
        if (std::chrono::steady_clock::now() > deadline) {
            error = "The download did not finish in time";
            return nullptr;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (request->succeeded() && request->texture()) return request->texture();
    error = request->error().empty() ? "The download failed" : request->error();
    return nullptr;
#else
    (void)address;
    error = "This build has no web client; only file:// addresses load";
    return nullptr;
#endif
}

}  // namespace

bool TextureUtility::SaveAsPNG(const Source& texture, std::string_view fileName) {
    if (!UsableSource(texture, "SaveAsPNG", "_texture")) return false;
    if (!IsPlainFileName(fileName)) {
        Warn("SaveAsPNG refused the file name \"" + Printable(fileName) +
             "\": it must be a plain file name (no slash, backslash or \"..\") so that the file stays in the "
             "data folder");
        return false;
    }
    const std::string folder = World::Exists() ? World::Get().app.dataFolder() : std::string();
    if (folder.empty()) {
        LogError("SaveAsPNG could not write " + std::string(fileName) +
                 ".png: the application has no data folder");
        return false;
    }

    const int w = texture->width(), h = texture->height();
    // PNG rows run top-down.
    std::vector<std::uint8_t> rows(Area(w, h) * 4);
    const std::size_t rowBytes = Area(w, 1) * 4;
    const Color32* px = texture->data().data();
    for (int y = 0; y < h; ++y)
        std::memcpy(rows.data() + rowBytes * static_cast<std::size_t>(h - 1 - y), px + Area(w, y), rowBytes);
    const std::vector<std::uint8_t> png = EncodePng(rows.data(), w, h, static_cast<int>(rowBytes));
    if (png.empty()) {
        LogError("SaveAsPNG could not encode " + std::string(fileName) + ".png");
        return false;
    }

    const std::string path = folder + "/" + std::string(fileName) + ".png";
    std::string error;
    if (!WriteFileAtomically(path, png, &error)) {
        LogError("SaveAsPNG could not write " + path + ": " + error);
        return false;
    }
    return true;
}

std::shared_ptr<Texture> TextureUtility::LoadTexture(std::string_view path) {
    std::string error;
    std::shared_ptr<Texture> texture;
    if (StartsWithNoCase(path, "file://"))
        texture = LoadFile(path.substr(7), error);
    else if (StartsWithNoCase(path, "http://") || StartsWithNoCase(path, "https://"))
        texture = Download(path, error);
    else
        error = "The address has neither an http:// nor a file:// beginning";
    if (texture) return texture;

    if (World::Exists()) {
        Log& log = World::Get().log;
        log.Warning("Probably this is wrong external source: " + Printable(path));
        log.Info(
            "DON'T FORGET: the path should starts from 'http://'(for online image) or from 'file://'(for "
            "local)");
        log.Info(Printable(error));
    }
    return nullptr;
}

}  // namespace tessaro
