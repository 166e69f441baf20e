#include "scenes/GameAssets.hpp"

#include <filesystem>
#include <fstream>
#include <vector>

#include "generation/KnobTemplate.hpp"
#include "platform/web/ImageDecoder.hpp"

namespace tessaro::scenes {

namespace {
constexpr std::uintmax_t kMaxPictureFileBytes = 64u << 20;
}

GameAssets& GameAssets::Of(World& world) {
    if (auto* a = world.FindService<GameAssets>()) return *a;
    return world.AddService(std::make_unique<GameAssets>(world));
}

const Catalogue& GameAssets::catalogue() {
    if (!catalogue_) {
        std::string path = cataloguePath_.empty() ? world_.app.AssetPath("catalogue.json") : cataloguePath_;
        catalogue_ = LoadCatalogue(path);
        if (catalogue_->entries.empty()) world_.log.Warning("No puzzles could be read from " + path);
    }
    return *catalogue_;
}

const CatalogueEntry* GameAssets::entry(int index) {
    const auto& entries = catalogue().entries;
    if (index < 0 || index >= static_cast<int>(entries.size())) return nullptr;
    return &entries[static_cast<size_t>(index)];
}

std::shared_ptr<const AudioClip> GameAssets::Clip(const std::string& folder, const std::string& name) {
    std::string key = folder + "/" + name;
    auto it = clips_.find(key);
    if (it != clips_.end()) return it->second;
    std::string path = world_.app.AssetPath(key + ".wav");
    std::shared_ptr<const AudioClip> clip;
    std::error_code ec;
    if (!path.empty() && std::filesystem::exists(path, ec))
        clip = AudioClip::FromFile(name, path);
    else
        world_.log.Warning("Sound file missing: " + (path.empty() ? key : path));
    clips_[key] = clip;
    return clip;
}

std::shared_ptr<const AudioClip> GameAssets::Sound(const std::string& name) {
    return Clip("sounds", name);
}
std::shared_ptr<const AudioClip> GameAssets::Music(const std::string& name) {
    return Clip("music", name);
}

std::shared_ptr<Texture> GameAssets::LoadImageFile(const std::string& path, std::string* error) {
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        if (error) *error = "cannot read " + path + " (" + ec.message() + ")";
        return nullptr;
    }
    if (size > kMaxPictureFileBytes) {
        if (error) *error = path + " is larger than " + std::to_string(kMaxPictureFileBytes >> 20) + " MiB";
        return nullptr;
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        if (error) *error = "cannot read " + path;
        return nullptr;
    }
    std::string why;
    auto tex = DecodeImage(bytes, &why);
    if (!tex && error) *error = path + ": " + why;
    if (tex) tex->name = std::filesystem::path(path).stem().string();
    return tex;
}

std::shared_ptr<Texture> GameAssets::Picture(const std::string& relativePath) {
    auto it = pictures_.find(relativePath);
    if (it != pictures_.end()) return it->second;
    std::string path = world_.app.AssetPath(relativePath);
    std::shared_ptr<Texture> tex;
    if (path.empty()) {
        world_.log.Warning("Refused a picture path outside the asset folder: " + relativePath);
    } else {
        std::string error;
        tex = LoadImageFile(path, &error);
        if (!tex) world_.log.Warning("Cannot load the picture " + error);
    }
    pictures_[relativePath] = tex;
    return tex;
}

std::shared_ptr<Sprite> GameAssets::Preview(int index) {
    auto it = previews_.find(index);
    if (it != previews_.end()) return it->second;
    std::shared_ptr<Sprite> sprite;
    if (const CatalogueEntry* e = entry(index)) {
        std::string path = world_.app.AssetPath(e->preview);
        std::string error;
        auto tex = path.empty() ? nullptr : LoadImageFile(path, &error);
        if (tex) {
            tex->wrapMode = WrapMode::Clamp;
            sprite = Sprite::Create(
                tex, {0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height())},
                {0.5f, 0.5f});
        } else {
            world_.log.Warning("Cannot load the preview " + (error.empty() ? e->preview : error));
        }
    }
    previews_[index] = sprite;
    return sprite;
}

std::shared_ptr<Sprite> GameAssets::Logo() {
    if (!logo_) {
        std::string error;
        std::string path = world_.app.AssetPath("logo.png");
        auto tex = path.empty() ? nullptr : LoadImageFile(path, &error);
        if (!tex) {
            world_.log.Warning("Cannot load the logo " + error);
            return nullptr;
        }
        tex->wrapMode = WrapMode::Clamp;
        logo_ = Sprite::Create(
            tex, {0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height())}, {0.5f, 0.5f});
    }
    return logo_;
}

std::shared_ptr<Texture> GameAssets::KnobTemplate() {
    if (!knob_) knob_ = MakeKnobTemplate();
    return knob_;
}

}  // namespace tessaro::scenes
