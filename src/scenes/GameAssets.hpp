#pragma once
// The game's shared read-only data, loaded once per run and kept across scenes: the catalogue,
// sounds and music, the logo, the knob template, the previews and the pictures.
//
// Files come from the asset folder (the catalogue's picture paths are relative to it too)
// (Application::assetsFolder); a missing or damaged file gives one warning and an empty result, and the game
// goes on without it.
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/Drawable.hpp"
#include "platform/PictureDecoder.hpp"
#include "platform/World.hpp"
#include "platform/audio/AudioClip.hpp"
#include "platform/web/PictureLoader.hpp"
#include "scenes/Catalogue.hpp"

namespace tessaro::scenes {

// A puzzle the player made from a picture of their own (the creation screen or the command line).
struct CustomPuzzleRequest {
    std::string address;  // a file path, a file:// or an http(s):// address
    int cols = 6;
    int rows = 4;
    bool rotation = false;
};

class GameAssets : public EngineService {
  public:
    static GameAssets& Of(World& world);
    explicit GameAssets(World& world) : world_(world) {}

    // The catalogue beside the game ("catalogue.json" in the asset folder unless set).
    const Catalogue& catalogue();
    void SetCatalogueFile(std::string path) {
        cataloguePath_ = std::move(path);
        catalogue_.reset();
    }
    int puzzleCount() { return static_cast<int>(catalogue().entries.size()); }
    // The entry with this index, or nullptr.
    const CatalogueEntry* entry(int index);

    // Sounds and music by file name without extension ("grab", "menu").
    std::shared_ptr<const AudioClip> Sound(const std::string& name);
    std::shared_ptr<const AudioClip> Music(const std::string& name);

    std::shared_ptr<Sprite> Logo();
    std::shared_ptr<Texture> KnobTemplate();
    // Decoded pictures, by path below the asset folder. Pictures are kept (and so are failures,
    // told through `error`); previews too.
    std::shared_ptr<Texture> Picture(const std::string& relativePath, PictureError* error = nullptr);
    // A picture's width over its height, read from its file's header (kept); 0 when it cannot be read.
    float PictureAspect(const std::string& relativePath);
    // The loading of a picture, started on the first call and kept: a scene set-up steps it over
    // its frames (PictureRequest::Step), then takes it with Picture.
    std::shared_ptr<PictureRequest> PictureLoad(const std::string& relativePath);
    // Drops the kept picture (and its loading): a decoded photo is tens of megabytes, and a scene
    // that has cut it into pieces holds what it still needs of it.
    void ForgetPicture(const std::string& relativePath) { pictures_.erase(relativePath); }
    // The preview of a catalogue entry, at card size. Previews are made once from the entry's
    // preview (or picture) and kept in the data folder's "previews" folder, named after the entry
    // and a stamp of the source file (its path, size and time), so a changed picture is made
    // again. A kept preview is returned at once; otherwise the sprite returned is a plain
    // placeholder whose texture is filled in, a few at a time within previewBudget per frame,
    // when the preview has been made (everybody holding the sprite or its texture sees it).
    std::shared_ptr<Sprite> Preview(int index);
    static constexpr int kPreviewWidth = 240;  // the selection screen's cards show 224 x 150
    static constexpr int kPreviewHeight = 150;
    std::chrono::steady_clock::duration previewBudget = std::chrono::milliseconds(6);
    int previewsPending() const { return static_cast<int>(previewJobs_.size()); }

    // Makes pending previews.
    void BeginFrame() override;
    // Every frame while previews are pending.
    void AddFrameDue(FrameDue& due) const override {
        if (!previewJobs_.empty()) due.Now();
    }

    // Loads a picture file by an absolute or relative path, with the picture loader's checks and
    // limits, within the call.
    static std::shared_ptr<Texture> LoadImageFile(const std::string& path, PictureError* error,
                                                  DecodeLimits limits = {});
    static std::shared_ptr<Texture> LoadImageFile(const std::string& path, std::string* error);

    std::optional<CustomPuzzleRequest> customPuzzle;
    // Every play scene solves its puzzle by itself (a demo, and the soak run).
    bool autoplay = false;
    bool autoplayLoop = false;  // and goes on to the next catalogue puzzle after each win
    int autoplayPieces = 0;     // stops after this many drags (0: solves the whole puzzle)

  private:
    std::shared_ptr<const AudioClip> Clip(const std::string& folder, const std::string& name);
    World& world_;
    std::string cataloguePath_;
    std::optional<Catalogue> catalogue_;
    std::map<std::string, std::shared_ptr<const AudioClip>> clips_;
    std::map<std::string, std::shared_ptr<PictureRequest>> pictures_;
    std::set<std::string> reported_;
    std::map<std::string, float> aspects_;
    std::map<int, std::shared_ptr<Sprite>> previews_;
    struct PreviewJob {
        std::string source;  // the file the preview is made from
        std::string kept;    // where it is kept; empty without a data folder
        std::string entryName;
        std::shared_ptr<Sprite> sprite;
        std::shared_ptr<PictureRequest> load;
    };
    void FinishPreview(PreviewJob& job);
    std::deque<PreviewJob> previewJobs_;
    std::shared_ptr<Sprite> logo_;
    std::shared_ptr<Texture> knob_;
};

}  // namespace tessaro::scenes
