#pragma once
// PuzzleGenerator_Runtime: cuts a picture into cols x rows jigsaw pieces at run time and builds a
// playable puzzle from them — a root object "Puzzle_<image>_<cols>x<rows>" with one sprite object
// per piece ("piece_<column>x<row>", row-major from the top-left, so a piece's child index is its
// id), optional shadow copies, and a PuzzleController on the root, configured and prepared.
//
// Every inner side gets a knob or a socket at random; the generator seeds the world's shared random
// generator first, with the clock's millisecond (0..999) unless `seed` holds a value, so a
// catalogue puzzle can have the same shapes on every launch. The rest of the game draws from the
// same generator afterwards.
//
// Cutting (see cutting/CutJob.hpp): cells on whole pixels, knobs scaled by area with a soft
// one-pixel edge, sockets tucked and inner sides overlapping by a pixel, so that pieces laid
// together show the whole picture with no seam, each pixel in its place.
//
// Failures (no image, no template, a template too large for the cells) are reported with a warning
// that starts "<color=red>SOMETHING WENT WRONG!</color> \n" and says what went wrong; objects made
// before the failure stay in the scene, and `puzzle` stays empty when the controller was not made.
//
// Cutting is done by cutting::CutJob on the picture's pixels, onto a few texture sheets that hold
// every piece (and its soft shadow); a piece's sprite is a rectangle of its sheet, so the whole
// puzzle draws from one or two textures.
//
// Memory: no mask outlives the piece being cut; the grid keeps the elements' codes, margins,
// sheets, rectangles and pivots until the next generation.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cutting/CutJob.hpp"
#include "engine/PuzzleController.hpp"
#include "engine/PuzzleEnums.hpp"
#include "generation/PuzzleElement.hpp"
#include "platform/Component.hpp"
#include "platform/Drawable.hpp"
#include "platform/FrameRoutine.hpp"
#include "platform/Math.hpp"
#include "platform/PictureDecoder.hpp"
#include "platform/Ref.hpp"
#include "platform/Texture.hpp"

namespace tessaro {

class SceneObject;

class PuzzleGenerator_Runtime : public Component {
  public:
    static constexpr const char* kFailureWarning = "<color=red>SOMETHING WENT WRONG!</color> \n";

    // --- Scene data (defaults of a new component) ---
    std::shared_ptr<Texture> subElement;          // the knob template (MakeKnobTemplate gives ours)
    std::shared_ptr<Material> material;           // every piece's material; none keeps the default
    std::shared_ptr<Material> assembledMaterial;  // the controller's pieceMaterial_assembled
    int cols = 2;                                 // clamped to 2..35 at each generation and written back
    int rows = 2;                                 // clamped to 2..35 and written back
    PuzzleAnchor anchoring = PuzzleAnchor::TopLeft;
    float imageScale = 1.f;     // applied to the picture before it is cut
    int elementBaseSize = 200;  // cell side in mask units; clamped to 2..4 template widths
    int pixelsPerUnit = 100;    // clamped to 10..1024
    // Cuts the picture at no more pixels than the game's highest zoom shows on this screen
    // (cutting::CutScale), down-sampled first; the puzzle keeps the size the whole picture gives
    // it. The source image is then the reduced picture.
    bool cutForScreen = false;
    bool useShadows = false;
    Vec3 shadowOffset{0.1f, -0.1f, 1.f};  // a shadow's local position under its piece
    ColorRGBA shadowColor{0.f, 0.f, 0.f, 0.5f};
    float allowedDistance = 0.75f;  // handed to the controller
    float allowedRotation = 10.f;
    bool randomizeRotation = false;
    // The seed of the edge draws; empty: the clock's millisecond.
    std::optional<int> seed;

    // Called with each new puzzle once it is prepared and configured, before anyone plays it (the
    // scene's own play settings).
    std::function<void(PuzzleController&)> onPuzzleCreated;

    // The controller of the latest puzzle; empty while a generation is pending and after one that
    // failed before the controller existed.
    Ref<PuzzleController> puzzle;

    // --- Generation ---
    // Generates a puzzle from `_image` (scaled by imageScale first) and returns its controller
    // (also kept in `puzzle`); nullptr when the generation failed before the controller existed.
    // All of it happens within the call.
    PuzzleController* CreatePuzzleFromImage(std::shared_ptr<Texture> _image);
    // The same generation spread over calls, for a cut too long for one frame: Begin takes the
    // picture and does the quick steps; each Step cuts a few pieces and returns true while more
    // remain; the last one builds the objects and the controller, exactly as
    // CreatePuzzleFromImage does. Begin abandons a generation still under way. A failure ends
    // the generation at once (Step returns false) with the usual warning.
    void BeginPuzzleFromImage(std::shared_ptr<Texture> _image);
    bool StepPuzzleGeneration();
    bool generating() const { return job_ != nullptr; }
    // 0..1 of the pending generation's cut; 1 when none is pending.
    float generationProgress() const { return job_ ? job_->progress() : 1.f; }
    // Fills the grid with _cols x _rows elements, their piece images and pivots, drawing the edge
    // codes in row-major order (bottom, then right, of each element); returns the element size ratio (image
    // pixels per mask unit). Stops at the first failure, which failure() then describes.
    // The pieces are cut onto a few shared sheets: an element's texture is its sheet and its
    // textureRect the piece's place in it (with useShadows, its shadow's too).
    Vec2 GeneratePuzzlePieces(int _cols, int _rows, const std::shared_ptr<Texture>& _subElement,
                              int _elementBaseSize, const std::shared_ptr<Texture>& _image);
    // The masked image of the piece of column _x, row _y (row 0 at the top of the picture), as a
    // clamp-wrapped texture of its own, from the element's mask (the generator itself cuts onto
    // sheets and does not call this); nullptr (with failure() set) when its block does not lie inside the
    // image. Also sets the element's pivot: the cell's top-left corner within that image.
    std::shared_ptr<Texture> ExtractFromImage(const Texture& _image, PuzzleElement& _puzzlElement, int _x,
                                              int _y, int _elementBaseSize, Vec2 _elementSizeRatio);
    // Builds the root and the piece objects from the cut image and the grid.
    SceneObject* CreateSceneObjects();
    // The picture that was cut (after scaling).
    std::shared_ptr<Texture> GetSourceImage() const { return image; }
    // The source image's pixels per picture pixel, each way (below 1 after a cut for the screen).
    float sourceScale() const { return sourceScale_; }

    // --- Pictures from an address ---
    // Forgets the puzzle, takes a 1 x 1 placeholder image and starts the web-load routine; the
    // puzzle appears in `puzzle` once the download and the generation have succeeded. A download
    // still under way from an earlier call is abandoned.
    void CreateFromExternalImage(const std::string& imagePath);
    FrameRoutine LoadTextureFromWeb();

    // --- For the game and tests ---
    const std::vector<PuzzleElement>& grid() const { return puzzleGrid; }
    const std::string& externalPath() const { return path; }
    // What the latest generation step failed on; empty when it did not fail.
    const std::string& failure() const { return failure_; }
    // Why the picture of the latest CreateFromExternalImage could not be loaded; no kind while it
    // loads and once it has loaded.
    const PictureError& loadError() const { return loadError_; }

  private:
    bool Fail(std::string description);
    int ClockSeed() const;
    cutting::CutRequest MakeCutRequest(int _cols, int _rows, const std::shared_ptr<Texture>& _subElement,
                                       int _elementBaseSize, const std::shared_ptr<Texture>& _image);
    Vec2 FillGrid(cutting::CutResult result, int _elementBaseSize, const Texture& _subElement,
                  const Texture& _image);
    void FinishGeneration();

    std::unique_ptr<cutting::CutJob> job_;  // the stepped generation under way
    float sourceScale_ = 1.f;
    // Made from the cut's picture once the pieces are cut; the source image when the cut ends.
    void MakeBackground();
    std::shared_ptr<Texture> background_;
    float backgroundScale_ = 1.f;

    std::string path;
    std::shared_ptr<Texture> image;
    std::vector<PuzzleElement> puzzleGrid;  // row-major, row 0 at the top of the picture
    std::string failure_;
    PictureError loadError_;
    int loadRoutine_ = 0;  // the latest web-load routine
};

}  // namespace tessaro
