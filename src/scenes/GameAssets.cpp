#include "scenes/GameAssets.hpp"

#include <filesystem>
#include <fstream>
#include <vector>

#include "generation/KnobTemplate.hpp"
#include "platform/web/PictureLoader.hpp"

namespace tessaro::scenes {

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

std::shared_ptr<Texture> GameAssets::LoadImageFile(const std::string& path, PictureError* error,
                                                   DecodeLimits limits) {
    PictureLoadOptions options;
    options.limits = limits;
    PictureRequest request(FileAddress(path), options);
    request.Finish();
    if (error) *error = request.error();
    return request.texture();
}

std::shared_ptr<Texture> GameAssets::LoadImageFile(const std::string& path, std::string* error) {
    PictureError why;
    auto texture = LoadImageFile(path, &why);
    if (!texture && error) *error = why.text;
    return texture;
}

std::shared_ptr<PictureRequest> GameAssets::PictureLoad(const std::string& relativePath) {
    auto it = pictures_.find(relativePath);
    if (it != pictures_.end()) return it->second;
    const std::string path = world_.app.AssetPath(relativePath);
    PictureAddress address = FileAddress(path);
    if (path.empty()) {
        address.source = PictureSource::Invalid;
        address.text = relativePath;
        address.problem = "the path lies outside the asset folder";
    }
    auto request = std::make_shared<PictureRequest>(address, PictureLoadOptions{});
    pictures_.emplace(relativePath, request);
    return request;
}

std::shared_ptr<Texture> GameAssets::Picture(const std::string& relativePath, PictureError* error) {
    std::shared_ptr<PictureRequest> request = PictureLoad(relativePath);
    request->Finish();
    if (!request->succeeded() && reported_.insert(relativePath).second)
        world_.log.Warning("Cannot load the picture " + relativePath + ": " + request->error().text);
    if (error) *error = request->error();
    return request->texture();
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
