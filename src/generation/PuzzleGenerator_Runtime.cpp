#include "generation/PuzzleGenerator_Runtime.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "cutting/CutResolution.hpp"
#include "imaging/TextureUtility.hpp"
#include "platform/SceneObject.hpp"
#include "platform/World.hpp"

namespace tessaro {

namespace {

// BeginPuzzleFromImage holds cols and rows to this range; GeneratePuzzlePieces passes its counts
// on unclamped.
constexpr int kMinGrid = 2;
constexpr int kMaxGrid = 35;

// C++ division drops the fraction towards zero, so a negative quotient with a remainder needs one
// step down: -7 / 2 gives -3, corrected to -4. Negative inputs occur when a knob sticks out past
// the picture's left or bottom border. b must not be 0.
long long FloorDiv(long long a, long long b) {
    long long q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}
// Rounds up by negating twice: 7 and 2 give -FloorDiv(-7, 2) = 4.
long long CeilDiv(long long a, long long b) {
    return -FloorDiv(-a, b);
}

// Where one element's block lies in the picture, in whole pixels, and how its pixels map to mask
// units. Mask units are counted over the whole picture (cols x baseSize across, rows x baseSize
// up, from the bottom-left corner); a pixel belongs to the unit its lower-left corner lies in.
struct PieceBlock {
    long long pictureUnitsX = 0, pictureUnitsY = 0;  // cols x S and rows x S
    long long maskOriginX = 0, maskOriginY = 0;      // the mask's lower-left corner, in picture units
    int left = 0, bottom = 0, width = 0, height = 0;
    int cols = 0, rows = 0;

    // LocateBlock does not limit its result to the picture, so the caller has to test this before
    // using the block.
    bool Inside(const Texture& image) const {
        return width > 0 && height > 0 && left >= 0 && bottom >= 0 && left + width <= image.width() &&
               bottom + height <= image.height();
    }
};

// Needs S of at least 1 and a positive ratio, which ExtractFromImage checks beforehand.
PieceBlock LocateBlock(const Texture& image, const PuzzleElement& e, int x, int y, int S, Vec2 ratio) {
    PieceBlock b;
    const long long W = image.width(), H = image.height();
    // The grid is recovered from the ratio (pixels per mask unit = picture size / cells / S).
    b.cols = std::max(
        1, static_cast<int>(std::lround(static_cast<double>(W) / (static_cast<double>(ratio.x) * S))));
    // A height of 600 with S = 200 and a ratio of 0.75 gives 600 / 150 = 4 rows. Rounding absorbs
    // the float error in the ratio, and the minimum of 1 keeps the divisions below away from zero.
    b.rows = std::max(
        1, static_cast<int>(std::lround(static_cast<double>(H) / (static_cast<double>(ratio.y) * S))));
    b.pictureUnitsX = static_cast<long long>(b.cols) * S;
    b.pictureUnitsY = static_cast<long long>(b.rows) * S;
    b.maskOriginX = static_cast<long long>(x) * S - static_cast<long long>(e.pixelOffset.x);
    // Element rows count from the top but mask units from the bottom, hence the flip: of 4 rows, y
    // = 0 has its cell at unit 3 * 200 = 600, and the bottom margin is taken off that.
    b.maskOriginY = static_cast<long long>(b.rows - 1 - y) * S - static_cast<long long>(e.pixelOffset.height);
    // From the first pixel that touches the mask to the last one whose unit lies in it.
    const long long left = FloorDiv(b.maskOriginX * W, b.pictureUnitsX);
    // Rounding outwards keeps partly touched pixels in the block. For a picture 1000 pixels wide
    // with 4 columns of 200 units, column 1 with a left knob of 60 has its mask at units 140 to
    // 400. That makes left 140 * 1000 / 800 = 175, right 500 and the width 325.
    const long long right = CeilDiv((b.maskOriginX + e.maskWidth) * W, b.pictureUnitsX);
    const long long bottom = FloorDiv(b.maskOriginY * H, b.pictureUnitsY);
    const long long top = CeilDiv((b.maskOriginY + e.maskHeight) * H, b.pictureUnitsY);
    b.left = static_cast<int>(left);
    b.bottom = static_cast<int>(bottom);
    b.width = static_cast<int>(right - left);
    b.height = static_cast<int>(top - bottom);
    return b;
}

}  // namespace

// Keeps the first reason, so a failure that follows from it cannot replace it.
bool PuzzleGenerator_Runtime::Fail(std::string description) {
    if (failure_.empty()) failure_ = std::move(description);
    return false;
}

int PuzzleGenerator_Runtime::ClockSeed() const {
    return world().random.ClockSeed();
}

// Blocks until the whole cut is done. BeginPuzzleFromImage resets puzzle, so the result is null
// when the generation fails.
PuzzleController* PuzzleGenerator_Runtime::CreatePuzzleFromImage(std::shared_ptr<Texture> _image) {
    BeginPuzzleFromImage(std::move(_image));
    while (StepPuzzleGeneration()) {
    }
    return puzzle.get();
}

void PuzzleGenerator_Runtime::BeginPuzzleFromImage(std::shared_ptr<Texture> _image) {
    World& w = world();
    job_.reset();
    background_.reset();
    failure_.clear();

    if (_image && imageScale != 1.f) {
        const int targetWidth = static_cast<int>(std::rint(imageScale * static_cast<float>(_image->width())));
        const int targetHeight =
            static_cast<int>(std::rint(imageScale * static_cast<float>(_image->height())));
        if (targetWidth > Texture::kMaxSide || targetHeight > Texture::kMaxSide) {
            Fail("The image scaled by " + std::to_string(imageScale) + " would be " +
                 std::to_string(targetWidth) + " x " + std::to_string(targetHeight) + " pixels; sides over " +
                 std::to_string(Texture::kMaxSide) + " are refused");
            _image.reset();
        } else {
            _image = TextureUtility::Scale(_image, targetWidth, targetHeight);
        }
    }
    sourceScale_ = 1.f;
    if (_image && cutForScreen) {
        const Screen& screen = w.screen;
        const float scale =
            cutting::CutScale(_image->width(), _image->height(), std::clamp(cols, kMinGrid, kMaxGrid),
                              std::clamp(rows, kMinGrid, kMaxGrid), screen.width, screen.height);
        const int width =
            std::max(1, static_cast<int>(std::lround(scale * static_cast<float>(_image->width()))));
        const int height =
            std::max(1, static_cast<int>(std::lround(scale * static_cast<float>(_image->height()))));
        // A few per cent fewer pixels are not worth a resampled picture.
        if (scale < 0.97f) {
            if (auto reduced = cutting::Downscale(*_image, width, height)) {
                sourceScale_ = static_cast<float>(width) / static_cast<float>(_image->width());
                _image = std::move(reduced);
            }
        }
    }
    image = _image;
    puzzle.reset();
    puzzleGrid.clear();

    w.random.InitState(seed.value_or(ClockSeed()));

    if (subElement)
        elementBaseSize = std::clamp(elementBaseSize, 2 * subElement->width(), 4 * subElement->width());
    pixelsPerUnit = std::clamp(pixelsPerUnit, 10, 1024);
    cols = std::clamp(cols, kMinGrid, kMaxGrid);
    rows = std::clamp(rows, kMinGrid, kMaxGrid);

    if (failure_.empty()) {
        cutting::CutRequest request = MakeCutRequest(cols, rows, subElement, elementBaseSize, image);
        // The background is made from the cut's picture as soon as the pieces are out of it, and
        // the picture's pixels go before the sheets make their smaller levels.
        if (cutForScreen && sourceScale_ < 1.f) request.piecesCut = [this] { MakeBackground(); };
        job_ = std::make_unique<cutting::CutJob>(std::move(request));
        if (job_->failed()) Fail(job_->failure());
    }
    if (!failure_.empty()) FinishGeneration();
}

// Returns true while more steps are needed. FinishGeneration empties job_, so further calls return
// false without finishing a second time.
bool PuzzleGenerator_Runtime::StepPuzzleGeneration() {
    if (!job_) return false;
    if (job_->Step()) return true;
    FinishGeneration();
    return false;
}

void PuzzleGenerator_Runtime::FinishGeneration() {
    World& w = world();
    std::unique_ptr<cutting::CutJob> job = std::move(job_);
    if (job && job->failed()) Fail(job->failure());
    if (failure_.empty() && job) FillGrid(job->TakeResult(), elementBaseSize, *subElement, *image);
    job.reset();

    // The guarded steps: the first failure stops them; what was built stays.
    SceneObject* root = failure_.empty() ? CreateSceneObjects() : nullptr;
    if (root) {
        auto& controller = root->AddComponent<PuzzleController>();
        puzzle = &controller;
        controller.pieceMaterial_assembled = assembledMaterial;
        controller.anchoring = anchoring;
        controller.Prepare();
        // The table's records follow the grid, row-major from the top-left, as the objects do.
        for (size_t i = 0; i < controller.pieces.size() && i < puzzleGrid.size(); ++i) {
            const PuzzleElement& e = puzzleGrid[i];
            controller.pieces[i].edge = e.top == 0 || e.left == 0 || e.bottom == 0 || e.right == 0;
            controller.pieces[i].mainColour = e.mainColour;
        }
    }
    if (!failure_.empty()) w.log.Warning(std::string(kFailureWarning) + failure_, &sceneObject());

    if (PuzzleController* p = puzzle.get()) {
        p->allowedDistance = allowedDistance;
        p->allowedRotation = allowedRotation;
        p->randomizeRotation = randomizeRotation;
        if (onPuzzleCreated) onPuzzleCreated(*p);
    }

    // Cut for the screen, the source image is from now on only the picture behind the pieces.
    if (background_) {
        image = std::move(background_);
        sourceScale_ = backgroundScale_;
    }
}

void PuzzleGenerator_Runtime::MakeBackground() {
    // It keeps what the screen shows of the picture (cutting::BackgroundScale).
    if (!image || image->pixelsReleased()) return;
    const Screen& screen = world().screen;
    const float wholeWidth = static_cast<float>(image->width()) / sourceScale_;
    const float wholeHeight = static_cast<float>(image->height()) / sourceScale_;
    const float scale = cutting::BackgroundScale(static_cast<int>(std::lround(wholeWidth)),
                                                 static_cast<int>(std::lround(wholeHeight)), screen.width,
                                                 screen.height, sourceScale_);
    const int width = std::max(1, static_cast<int>(std::lround(scale * wholeWidth)));
    const int height = std::max(1, static_cast<int>(std::lround(scale * wholeHeight)));
    if (width >= image->width() || height >= image->height()) return;
    if (auto reduced = cutting::Downscale(*image, width, height)) {
        reduced->releasePixelsAfterUpload = true;
        backgroundScale_ = static_cast<float>(width) / wholeWidth;
        background_ = std::move(reduced);
        // Only its size and name are read from here on (the grid and the objects are laid out
        // from them); the cut holds the picture until it ends, but not its pixels.
        image->ReleasePixels();
    }
}

cutting::CutRequest PuzzleGenerator_Runtime::MakeCutRequest(int _cols, int _rows,
                                                            const std::shared_ptr<Texture>& _subElement,
                                                            int _elementBaseSize,
                                                            const std::shared_ptr<Texture>& _image) {
    cutting::CutRequest request;
    request.picture = _image;
    request.knob = _subElement;
    request.cols = _cols;
    request.rows = _rows;
    request.cellUnits = _elementBaseSize;
    request.shadows = useShadows;
    // The lit images lay the shadow where the objects will: its offset in the cut picture's pixels.
    request.lit = useShadows;
    request.litShadowOffset =
        Vec2{shadowOffset.x, shadowOffset.y} * (static_cast<float>(pixelsPerUnit) * sourceScale_);
    request.litShadowColour = shadowColor;
    // A stepped cut's step is a few pieces and a part of one frame.
    request.stepTime = std::chrono::milliseconds(20);
    // The edges come from the world's shared generator, which the rest of the game draws from
    // afterwards (only when the cut can go ahead, as before).
    if (_image && _subElement && _cols >= 1 && _rows >= 1 && _image->width() >= _cols &&
        _image->height() >= _rows) {
        Random& random = world().random;
        const int count = cutting::CutJob::DrawCount(_cols, _rows);
        request.draws.reserve(static_cast<size_t>(std::max(count, 0)));
        for (int i = 0; i < count; ++i) request.draws.push_back(2 * random.Range(-1, 1) + 1);
    }
    return request;
}

Vec2 PuzzleGenerator_Runtime::FillGrid(cutting::CutResult result, int _elementBaseSize,
                                       const Texture& _subElement, const Texture& _image) {
    puzzleGrid.clear();
    puzzleGrid.reserve(result.pieces.size());
    // The sheets are only drawn: once the renderer holds them, their pixels here can go; so can
    // a picture reduced for the screen, which is only drawn (the background) from then on.
    if (sourceScale_ < 1.f && image) image->releasePixelsAfterUpload = true;
    for (const auto& sheet : result.sheets) {
        sheet->releasePixelsAfterUpload = true;
        for (const auto& level : sheet->levels) level->releasePixelsAfterUpload = true;
    }
    for (const cutting::CutPiece& p : result.pieces) {
        PuzzleElement& e = puzzleGrid.emplace_back(PuzzleElement::Outline(
            p.top, p.left, p.bottom, p.right, _elementBaseSize, _subElement.width(), _subElement.height()));
        e.texture = result.sheets[static_cast<size_t>(p.sheet)];
        e.textureRect = p.rect.ToRectF();
        e.pivot = p.pivot;
        e.mainColour = p.mainColour;
        if (p.shadowSheet >= 0) {
            e.shadowTexture = result.sheets[static_cast<size_t>(p.shadowSheet)];
            e.shadowRect = p.shadowRect.ToRectF();
            e.shadowPivot = p.shadowPivot;
            e.shadowPixelsPerPixel = static_cast<float>(result.shadowScale);
        }
        if (p.litSheet >= 0) {
            e.litTexture = result.sheets[static_cast<size_t>(p.litSheet)];
            e.litRect = p.litRect.ToRectF();
            e.litPivot = p.litPivot;
            e.litPixelsPerPixel = static_cast<float>(1 << result.litLevel);
            e.litLevel = result.litLevel;
        }
    }
    return {static_cast<float>(_image.width()) / static_cast<float>(result.cols) /
                static_cast<float>(_elementBaseSize),
            static_cast<float>(_image.height()) / static_cast<float>(result.rows) /
                static_cast<float>(_elementBaseSize)};
}

// Cuts in one go and fills puzzleGrid without creating objects, seeding the generator or clamping
// the arguments. On failure the grid is left empty. failure_ is not cleared here, so an earlier
// reason would remain.
Vec2 PuzzleGenerator_Runtime::GeneratePuzzlePieces(int _cols, int _rows,
                                                   const std::shared_ptr<Texture>& _subElement,
                                                   int _elementBaseSize,
                                                   const std::shared_ptr<Texture>& _image) {
    puzzleGrid.clear();
    cutting::CutJob job(MakeCutRequest(_cols, _rows, _subElement, _elementBaseSize, _image));
    if (!job.Run()) {
        Fail(job.failure());
        return {};
    }
    return FillGrid(job.TakeResult(), _elementBaseSize, *_subElement, *_image);
}

// Needs an element that still has its mask: one made by Outline, or one whose mask was released,
// ends in the "could not be masked" failure.
std::shared_ptr<Texture> PuzzleGenerator_Runtime::ExtractFromImage(const Texture& _image,
                                                                   PuzzleElement& _puzzlElement, int _x,
                                                                   int _y, int _elementBaseSize,
                                                                   Vec2 _elementSizeRatio) {
    // Written as a negated comparison so that a NaN ratio is refused as well.
    if (_elementBaseSize < 1 || !(_elementSizeRatio.x > 0.f) || !(_elementSizeRatio.y > 0.f)) {
        Fail("The piece size must be positive");
        return nullptr;
    }
    const PieceBlock block = LocateBlock(_image, _puzzlElement, _x, _y, _elementBaseSize, _elementSizeRatio);
    if (!block.Inside(_image)) {
        Fail("The piece in column " + std::to_string(_x) + ", row " + std::to_string(_y) +
             " reaches outside the image: its knobs stick out further than a cell (the template is taller "
             "than the cells are wide)");
        return nullptr;
    }

    // Mask column and row of every pixel of the block, from its place in the whole picture.
    std::vector<int> columns(static_cast<size_t>(block.width));
    for (int j = 0; j < block.width; ++j) {
        // With the block at pixel 175, a mask origin of 140 and 800 units over 1000 pixels, pixel
        // 175 falls in unit 140, mask column 0, and pixel 499 in unit 399, column 259. If the
        // origin were 141, the block would start at pixel 176, also in unit 140, giving column -1;
        // ApplyMask treats that as no coverage.
        long long unit =
            FloorDiv(static_cast<long long>(block.left + j) * block.pictureUnitsX, _image.width());
        columns[static_cast<size_t>(j)] = static_cast<int>(unit - block.maskOriginX);
    }
    std::vector<int> rowsOfMask(static_cast<size_t>(block.height));
    for (int i = 0; i < block.height; ++i) {
        long long unit =
            FloorDiv(static_cast<long long>(block.bottom + i) * block.pictureUnitsY, _image.height());
        rowsOfMask[static_cast<size_t>(i)] = static_cast<int>(unit - block.maskOriginY);
    }

    auto texture = Texture::Create(block.width, block.height);
    texture->wrapMode = WrapMode::Clamp;
    if (!_puzzlElement.ApplyMask(_image, block.left, block.bottom, columns, rowsOfMask, *texture)) {
        Fail("The piece in column " + std::to_string(_x) + ", row " + std::to_string(_y) +
             " could not be masked");
        return nullptr;
    }

    // The sprite pivot: the cell's top-left corner inside the block, from where the block really
    // starts, so the piece drawn at its cell corner shows each pixel at its place in the picture.
    const double cellLeft = static_cast<double>(_x) * _image.width() / block.cols;
    // Rows count from the top, so the cell's upper border is flipped: for _y = 1 of 4 rows in a
    // height of 600 it lies at 3 * 600 / 4 = 450 from the bottom.
    const double cellTop = static_cast<double>(block.rows - _y) * _image.height() / block.rows;
    _puzzlElement.textureRect =
        RectF{0.f, 0.f, static_cast<float>(block.width), static_cast<float>(block.height)};
    // For the column with cellLeft 250, block.left 175 and width 325, x is 75 / 325, about 0.23:
    // the knob lies left of the pivot.
    _puzzlElement.pivot = Vec2{static_cast<float>((cellLeft - block.left) / block.width),
                               static_cast<float>((cellTop - block.bottom) / block.height)};
    // Only the rectangle and pivot were stored in the element; setting its texture is left to the
    // caller.
    return texture;
}

SceneObject* PuzzleGenerator_Runtime::CreateSceneObjects() {
    if (!image || puzzleGrid.size() != static_cast<size_t>(cols) * static_cast<size_t>(rows)) {
        Fail("There are no cut pieces to build the puzzle from");
        return nullptr;
    }
    World& w = world();
    // A reduced picture keeps the puzzle's size: fewer of its pixels make a unit.
    const float ppu = static_cast<float>(pixelsPerUnit) * sourceScale_;
    const Vec2 cell{static_cast<float>(image->width()) / static_cast<float>(cols) / ppu,
                    static_cast<float>(image->height()) / static_cast<float>(rows) / ppu};
    const Vec2 offset = anchoring == PuzzleAnchor::Center ? Vec2{cell.x * static_cast<float>(cols) * 0.5f,
                                                                 cell.y * static_cast<float>(rows) * 0.5f}
                                                          : Vec2{0.f, 0.f};

    SceneObject& root =
        w.CreateObject("Puzzle_" + image->name + "_" + std::to_string(cols) + "x" + std::to_string(rows));
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            const PuzzleElement& element =
                puzzleGrid[static_cast<size_t>(i) * static_cast<size_t>(cols) + static_cast<size_t>(j)];
            SceneObject& piece = w.CreateObject("piece_" + std::to_string(j) + "x" + std::to_string(i));
            piece.transform().SetParent(&root.transform(), true);
            const float depth = piece.transform().position().z;
            piece.transform().SetPosition({cell.x * static_cast<float>(j) - offset.x,
                                           offset.y - cell.y * static_cast<float>(i), depth});

            auto& drawable = piece.AddComponent<SpriteDrawable>();
            const Texture& t = *element.texture;
            const RectF rect =
                element.textureRect.width > 0.f && element.textureRect.height > 0.f
                    ? element.textureRect
                    : RectF{0.f, 0.f, static_cast<float>(t.width()), static_cast<float>(t.height())};
            drawable.sprite = Sprite::Create(element.texture, rect, element.pivot, ppu);

            if (useShadows) {
                SceneObject& shadow = w.Instantiate(piece, nullptr, true);
                shadow.transform().SetParent(&piece.transform(), true);
                shadow.transform().SetLocalPosition(shadowOffset);
                shadow.SetName(piece.name() + "_Shadow");
                if (auto* shadowDrawable = shadow.GetComponent<SpriteDrawable>()) {
                    // The soft shadow the cut made, where there is one; else the piece's own shape.
                    if (element.shadowTexture)
                        shadowDrawable->sprite =
                            Sprite::Create(element.shadowTexture, element.shadowRect, element.shadowPivot,
                                           ppu / element.shadowPixelsPerPixel);
                    shadowDrawable->color = shadowColor;
                    shadowDrawable->sortingOrder = -1;
                    shadowDrawable->pointSampledWhenReduced = true;
                    // Drawn small and lying loose, the piece draws its lit image in place of
                    // both (SpriteDrawable::LitChosen); the game says when it lies loose.
                    if (element.litTexture) {
                        shadowDrawable->shadowOfParent = true;
                        auto lit = std::make_shared<LitSprite>();
                        lit->sprite = Sprite::Create(element.litTexture, element.litRect, element.litPivot,
                                                     ppu / element.litPixelsPerPixel);
                        lit->level = element.litLevel;
                        lit->shadowColour = shadowDrawable->tint() * shadowColor;
                        lit->shadowOffset = {shadowOffset.x, shadowOffset.y};
                        drawable.lit = std::move(lit);
                    }
                }
            }
            // After the shadow copy, so shadows keep the default sprite material.
            if (material) drawable.SetSharedMaterial(material);
        }
    }
    return &root;
}

// Returns before the picture is loaded; puzzle stays empty until the routine has finished the cut,
// which onPuzzleCreated announces.
void PuzzleGenerator_Runtime::CreateFromExternalImage(const std::string& imagePath) {
    puzzle.reset();
    image = Texture::Create(1, 1);
    // LoadTextureFromWeb reads the address from this member, so it must be set before the routine
    // starts.
    path = imagePath;
    // A download still under way would bring a second puzzle nobody plays.
    if (loadRoutine_) StopRoutine(loadRoutine_);
    // Stopping the earlier routine leaves its half-done cut in job_; the next BeginPuzzleFromImage
    // discards it.
    loadRoutine_ = StartRoutine(LoadTextureFromWeb());
    // Routines run only on active objects; say so rather than wait for nothing.
    if (loadRoutine_ == 0 && !isActiveAndEnabled())
        world().log.Warning(
            "The picture at " + imagePath + " cannot be loaded: " + sceneObject().name() + " is inactive",
            &sceneObject());
}

}  // namespace tessaro
