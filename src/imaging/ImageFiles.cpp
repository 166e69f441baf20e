// Saving textures as PNG files in the data folder and loading images from addresses.
#include <cctype>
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
#include "platform/Log.hpp"
#include "platform/World.hpp"

#if TESSARO_IMAGING_HAS_WEB
#include "platform/web/PictureLoader.hpp"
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

void LogError(const std::string& text) {
    if (World::Exists()) World::Get().log.Error(text);
}

}  // namespace

bool TextureUtility::SaveAsPNG(const Source& texture, std::string_view fileName) {
    if (!UsableSource(texture, "SaveAsPNG", "_texture")) return false;
    if (!IsPlainFileName(fileName)) {
        Warn("SaveAsPNG refused the file name \"" + Log::Printable(fileName) +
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
    if (!World::Exists()) return nullptr;
    World& world = World::Get();
#if TESSARO_IMAGING_HAS_WEB
    // One request per address, kept by the world's loader between calls: a file is read and
    // decoded within this call; a download goes on over the frames, and a later call with the same
    // address returns it. Nothing here waits for the network.
    PictureLoader& loader = PictureLoader::Of(world);
    const std::string key(path);
    std::shared_ptr<PictureRequest> request = loader.Shared(key);
    request->Finish();
    if (!request->done()) {
        world.log.Info("The picture at " + request->address().text +
                       " is still downloading; it is returned by a call on a later frame");
        return nullptr;
    }
    loader.Forget(key);
    if (request->succeeded()) return request->texture();
    PictureLoader::LogFailure(world.log, *request);
    return nullptr;
#else
    world.log.Warning("Probably this is wrong external source: " + Log::Printable(path));
    world.log.Info(
        "DON'T FORGET: the path should starts from 'http://'(for online image) or from 'file://'(for local)");
    world.log.Info("This build has no picture loader");
    return nullptr;
#endif
}

}  // namespace tessaro
