#pragma once
// The game's shared read-only data, loaded once per run and kept across scenes: the catalogue,
// sounds and music, the logo, the knob template, the previews and the pictures.
//
// Files come from the asset folder (the catalogue's picture paths are relative to it too)
// (Application::assetsFolder); a missing or damaged file gives one warning and an empty result, and the game
// goes on without it.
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
    // The loading of a picture, started on the first call and kept: a scene set-up steps it over
    // its frames (PictureRequest::Step), then takes it with Picture.
    std::shared_ptr<PictureRequest> PictureLoad(const std::string& relativePath);
    std::shared_ptr<Sprite> Preview(int index);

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
    std::map<int, std::shared_ptr<Sprite>> previews_;
    std::shared_ptr<Sprite> logo_;
    std::shared_ptr<Texture> knob_;
};

}  // namespace tessaro::scenes
