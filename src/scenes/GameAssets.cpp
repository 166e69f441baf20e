/*
 * Hands out the game's shared catalogue, sounds, pictures, previews, logo and knob texture,
 * loading each on first request and keeping it for later ones. Previews take a longer path:
 * Preview returns at once, with a placeholder if no kept file fits, and queues a job. BeginFrame
 * works through that queue within a time budget, and FinishPreview writes the result into the very
 * texture the placeholder uses. Most failures are logged and leave a null or a placeholder, so
 * callers must expect a missing asset.
 */
#include "scenes/GameAssets.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "generation/KnobTemplate.hpp"
#include "imaging/TextureUtility.hpp"
#include "platform/Files.hpp"
#include "platform/ImageCodec.hpp"
#include "platform/web/PictureLoader.hpp"

namespace tessaro::scenes {

// One instance per world, made by the first caller and owned by the world from then on.
GameAssets& GameAssets::Of(World& world) {
    if (auto* a = world.FindService<GameAssets>()) return *a;
    return world.AddService(std::make_unique<GameAssets>(world));
}

// The catalogue is kept even when it is empty, so a file that cannot be read is tried and reported
// once rather than at each call.
const Catalogue& GameAssets::catalogue() {
    if (!catalogue_) {
        std::string path = cataloguePath_.empty() ? world_.app.AssetPath("catalogue.json") : cataloguePath_;
        catalogue_ = LoadCatalogue(path);
        if (catalogue_->entries.empty()) world_.log.Warning("No puzzles could be read from " + path);
    }
    return *catalogue_;
}

// The pointer leads into the kept catalogue, so it is not the caller's to free. An index outside
// the list gives null.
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
    // A missing sound is stored as null, which keeps the warning from repeating and the disk from
    // being asked again.
    clips_[key] = clip;
    return clip;
}

std::shared_ptr<const AudioClip> GameAssets::Sound(const std::string& name) {
    return Clip("sounds", name);
}
std::shared_ptr<const AudioClip> GameAssets::Music(const std::string& name) {
    return Clip("music", name);
}

// Loads within the call: Finish runs the request to its end before the result is read. Nothing is
// kept here, so a second call decodes the file again.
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
    // An empty path means the asset folder lookup refused the name. The request is still made,
    // marked invalid, so callers meet this case as an ordinary failed load.
    if (path.empty()) {
        address.source = PictureSource::Invalid;
        address.text = relativePath;
        address.problem = "the path lies outside the asset folder";
    }
    auto request = std::make_shared<PictureRequest>(address, PictureLoadOptions{});
    pictures_.emplace(relativePath, request);
    return request;
}

// Finishes the shared request that PictureLoad may already have handed to someone else. A failure
// is logged once per path, because insert reports true only for a path not yet in the set.
std::shared_ptr<Texture> GameAssets::Picture(const std::string& relativePath, PictureError* error) {
    std::shared_ptr<PictureRequest> request = PictureLoad(relativePath);
    request->Finish();
    if (!request->succeeded() && reported_.insert(relativePath).second)
        world_.log.Warning("Cannot load the picture " + relativePath + ": " + request->error().text);
    if (error) *error = request->error();
    return request->texture();
}

// Width over height, so 1200 x 800 gives 1.5. The answer 0 stands for an unknown shape and is kept
// as well, so callers must test for it before dividing.
float GameAssets::PictureAspect(const std::string& relativePath) {
    if (auto it = aspects_.find(relativePath); it != aspects_.end()) return it->second;
    float aspect = 0.f;
    const std::string path = world_.app.AssetPath(relativePath);
    std::vector<std::uint8_t> bytes;
    FileProblem problem = FileProblem::None;
    std::string why;
    if (!path.empty() && ReadRegularFile(path, PictureLoadOptions{}.maxBytes, bytes, &problem, &why)) {
        PictureDecoder header(bytes);  // reads the header only, until stepped
        if (header.sourceWidth() > 0 && header.sourceHeight() > 0)
            aspect = static_cast<float>(header.sourceWidth()) / static_cast<float>(header.sourceHeight());
    }
    aspects_[relativePath] = aspect;
    return aspect;
}

namespace {

// A stamp of the file a preview is made from: its path, size and modification time, and the
// preview's size. A different stamp means the kept preview is out of date.
std::string SourceStamp(const std::string& path, int width, int height) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    const std::string key = path + "\n" + std::to_string(st.st_size) + "\n" +
                            std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) +
                            "\n" + std::to_string(width) + "x" + std::to_string(height);
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    // The cast matters where char is signed: a byte above 127 would otherwise be widened with its
    // sign and change the upper bits of the hash.
    for (char c : key) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    // 16 hexadecimal digits and the closing null. FinishPreview relies on this fixed width when it
    // looks for older files.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

std::shared_ptr<Sprite> SpriteOf(std::shared_ptr<Texture> texture) {
    texture->wrapMode = WrapMode::Clamp;
    const RectF rect{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    return Sprite::Create(std::move(texture), rect, {0.5f, 0.5f});
}

}  // namespace

// The sprite returned may be a placeholder that changes its picture later, so callers should hold
// on to the sprite itself. Without a data folder the kept path is empty, and the preview is made
// anew in each run.
std::shared_ptr<Sprite> GameAssets::Preview(int index) {
    auto it = previews_.find(index);
    if (it != previews_.end()) return it->second;
    std::shared_ptr<Sprite> sprite;
    if (const CatalogueEntry* e = entry(index)) {
        const std::string source = world_.app.AssetPath(e->preview);
        const std::string stamp =
            source.empty() ? std::string() : SourceStamp(source, kPreviewWidth, kPreviewHeight);
        if (stamp.empty()) {
            world_.log.Warning("Cannot load the preview " + (source.empty() ? e->preview : source) +
                               ": the file cannot be found");
        } else {
            const std::string& data = world_.app.dataFolder();
            const std::string kept =
                data.empty() ? std::string() : data + "/previews/" + e->name + "-" + stamp + ".jpg";
            PictureError error;
            // A miss is normal when the source is new or has changed, since the stamp is part of
            // the file name; the error is therefore not logged.
            std::shared_ptr<Texture> made = kept.empty() ? nullptr : LoadImageFile(kept, &error);
            if (made) {
                made->name = e->name;
                sprite = SpriteOf(made);
            } else {
                // A placeholder until the preview is made.
                auto placeholder = Texture::Create(1, 1);
                placeholder->SetPixel32(0, 0, {38, 48, 60, 255});
                placeholder->name = e->name;
                sprite = SpriteOf(placeholder);
                // The job shares the sprite with the caller, which is how the finished picture
                // reaches a card already on screen.
                previewJobs_.push_back(PreviewJob{source, kept, e->name, sprite, nullptr});
            }
        }
    }
    // An unknown index or a missing source is remembered as null, so its warning appears once.
    previews_[index] = sprite;
    return sprite;
}

void GameAssets::BeginFrame() {
    if (previewJobs_.empty()) return;
    using Clock = std::chrono::steady_clock;
    // The budget limits the decoding steps; FinishPreview, once begun, runs to its end even if
    // that goes past the limit.
    const auto until = Clock::now() + previewBudget;
    while (!previewJobs_.empty() && Clock::now() < until) {
        PreviewJob& job = previewJobs_.front();
        if (!job.load) {
            // Decoded small: JPEG by its decoder's factors, PNG in k x k blocks, to about four
            // times the preview's sides so that the last scaling is smooth.
            PictureLoadOptions options;
            // Four times each side is 16 times the pixels. Starting from a 64-bit value keeps the
            // whole product in 64 bits.
            options.limits.targetPixels = std::int64_t{16} * kPreviewWidth * kPreviewHeight;
            options.limits.targetIsHard = false;
            job.load = std::make_shared<PictureRequest>(FileAddress(job.source), options);
        }
        // An unfinished load stays at the front of the queue with its progress and goes on in the
        // next frame. The time left is held at zero or more, as the clock may pass the limit
        // between the two readings.
        if (!job.load->Step(std::max<Clock::duration>(until - Clock::now(), Clock::duration::zero()))) break;
        // The job is a reference into the queue, so it must be used up before pop_front destroys
        // it.
        FinishPreview(job);
        previewJobs_.pop_front();
    }
}

void GameAssets::FinishPreview(PreviewJob& job) {
    // The placeholder stays in place after a failure, and the job is not tried again.
    if (!job.load->succeeded()) {
        world_.log.Warning("Cannot load the preview " + job.source + ": " + job.load->error().text);
        return;
    }
    std::shared_ptr<Texture> picture = job.load->texture();
    // Fitted into the card's box, keeping its shape.
    const float fit =
        std::min(1.f, std::min(static_cast<float>(kPreviewWidth) / static_cast<float>(picture->width()),
                               static_cast<float>(kPreviewHeight) / static_cast<float>(picture->height())));
    // In a box of, say, 400 x 300, a picture of 1200 x 600 gets a fit of 1/3 and becomes 400 x
    // 200. Smaller pictures keep their size, as fit stops at 1. A very thin picture could round to
    // 0, hence the lower limit of 1.
    const int w = std::max(1, static_cast<int>(std::lround(static_cast<float>(picture->width()) * fit)));
    const int h = std::max(1, static_cast<int>(std::lround(static_cast<float>(picture->height()) * fit)));
    std::shared_ptr<Texture> preview =
        (w == picture->width() && h == picture->height()) ? picture : TextureUtility::Scale(picture, w, h);
    if (!preview) return;
    if (!job.kept.empty()) {
        std::error_code ec;
        const std::filesystem::path folder = std::filesystem::path(job.kept).parent_path();
        std::filesystem::create_directories(folder, ec);
        // Older previews of this entry are out of date.
        for (const auto& file : std::filesystem::directory_iterator(folder, ec)) {
            const std::string name = file.path().filename().string();
            // The 21 characters are '-', the 16 digits of the stamp and ".jpg". The length test
            // protects entries whose names begin alike: for "cat" it wants 24 characters, while a
            // file of "cat-2" also starts with "cat-" but has 26.
            if (name.rfind(job.entryName + "-", 0) == 0 && file.path() != job.kept &&
                name.size() == job.entryName.size() + 21)
                std::filesystem::remove(file.path(), ec);
        }
        std::string why;
        const std::vector<std::uint8_t> jpeg = EncodeJpeg(*preview, 85);
        // Failing to keep the file costs only a warning; the preview is still shown below.
        if (jpeg.empty() || !WriteFileAtomically(job.kept, jpeg, &why))
            world_.log.Warning("Cannot keep the preview " + job.kept + ": " +
                               (jpeg.empty() ? "it could not be encoded" : why));
    }
    // Rewrites the placeholder's own texture instead of replacing it, so whoever holds the sprite
    // sees the new picture. The sprite's rect must follow, as it still covers the placeholder's
    // single pixel.
    Texture& shown = *job.sprite->texture;
    shown.Reinitialize(preview->width(), preview->height());
    shown.SetPixels32(preview->data());
    shown.Apply();
    job.sprite->rect = {0, 0, static_cast<float>(preview->width()), static_cast<float>(preview->height())};
}

std::shared_ptr<Sprite> GameAssets::Logo() {
    if (!logo_) {
        std::string error;
        std::string path = world_.app.AssetPath("logo.png");
        auto tex = path.empty() ? nullptr : LoadImageFile(path, &error);
        if (!tex) {
            world_.log.Warning("Cannot load the logo " + error);
            // Unlike the sounds, a failed logo is not remembered, so the next call tries the file
            // again.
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
