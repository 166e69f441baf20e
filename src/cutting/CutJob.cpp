#include "cutting/CutJob.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/Random.hpp"

namespace tessaro::cutting {

namespace {

size_t At(int x, int y, int width) {
    return static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
}

// round(a * b / c) for non-negative values, in whole numbers.
int RoundedShare(long long a, long long b, long long c) {
    return static_cast<int>((2 * a * b + c) / (2 * c));
}

// Up to the next multiple of the level alignment.
int Aligned(int v) {
    constexpr int a = 1 << CutJob::kLevels;
    return (v + a - 1) / a * a;
}

std::uint8_t ToByte(float v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f);
}

// The template's coverage, read in its own units (tx across, ty outward from the base row).
class KnobCoverage {
  public:
    KnobCoverage(const Texture& knob) : w_(knob.width()), h_(knob.height()) {
        alpha_.resize(static_cast<size_t>(w_) * static_cast<size_t>(h_));
        sums_.assign(static_cast<size_t>(w_ + 1) * static_cast<size_t>(h_ + 1), 0.0);
        const std::vector<Color32>& px = knob.data();
        for (int r = 0; r < h_; ++r) {
            double line = 0.0;
            for (int c = 0; c < w_; ++c) {
                const float a = static_cast<float>(px[At(c, r, w_)].a) / 255.f;
                alpha_[At(c, r, w_)] = a;
                line += a;
                sums_[At(c + 1, r + 1, w_ + 1)] = sums_[At(c + 1, r, w_ + 1)] + line;
            }
        }
    }
    int width() const { return w_; }
    int height() const { return h_; }

    // The mean alpha over [x0, x1] x [y0, y1] (template units, clamped to the template).
    float Area(double x0, double y0, double x1, double y1) const {
        const double area = (x1 - x0) * (y1 - y0);
        if (area <= 0.0) return 0.f;
        const double v = Integral(x1, y1) - Integral(x0, y1) - Integral(x1, y0) + Integral(x0, y0);
        return static_cast<float>(std::clamp(v / area, 0.0, 1.0));
    }
    // The bilinear alpha at (x, y), texel centres at i + 0.5, nothing beyond the template.
    float Bilinear(double x, double y) const {
        x -= 0.5;
        y -= 0.5;
        const double fx = std::floor(x), fy = std::floor(y);
        const int c = static_cast<int>(fx), r = static_cast<int>(fy);
        const double tx = x - fx, ty = y - fy;
        auto a = [&](int cc, int rr) -> double {
            if (cc < 0 || rr < 0 || cc >= w_ || rr >= h_) return 0.0;
            return alpha_[At(cc, rr, w_)];
        };
        const double v = (a(c, r) * (1 - tx) + a(c + 1, r) * tx) * (1 - ty) +
                         (a(c, r + 1) * (1 - tx) + a(c + 1, r + 1) * tx) * ty;
        return static_cast<float>(v);
    }

  private:
    // The integral of alpha over [0, x] x [0, y]: bilinear within each texel, since alpha is
    // constant there.
    double Integral(double x, double y) const {
        x = std::clamp(x, 0.0, static_cast<double>(w_));
        y = std::clamp(y, 0.0, static_cast<double>(h_));
        const int c = std::min(static_cast<int>(x), w_ - 1), r = std::min(static_cast<int>(y), h_ - 1);
        const double fx = x - c, fy = y - r;
        const double s00 = sums_[At(c, r, w_ + 1)], s10 = sums_[At(c + 1, r, w_ + 1)];
        const double s01 = sums_[At(c, r + 1, w_ + 1)], s11 = sums_[At(c + 1, r + 1, w_ + 1)];
        return s00 + fx * (s10 - s00) + fy * (s01 - s00) + fx * fy * (s11 - s10 - s01 + s00);
    }

    int w_, h_;
    std::vector<float> alpha_;
    std::vector<double> sums_;
};

// One knob's coverage of the picture's pixels, shared by the piece it belongs to and the piece
// whose socket it fills.
struct Patch {
    int x0 = 0, y0 = 0, width = 0, height = 0;
    std::vector<float> cover;
    int usesLeft = 2;
    float At(int x, int y) const {
        x -= x0;
        y -= y0;
        if (x < 0 || y < 0 || x >= width || y >= height) return 0.f;
        return cover[tessaro::cutting::At(x, y, width)];
    }
};

// A separable box blur of radius r (zero beyond the edges), in place.
void BoxBlur(std::vector<float>& v, int width, int height, int r) {
    if (r <= 0 || width <= 0 || height <= 0) return;
    const float scale = 1.f / static_cast<float>(2 * r + 1);
    std::vector<float> line(static_cast<size_t>(std::max(width, height)) + 1);
    for (int y = 0; y < height; ++y) {
        float* row = v.data() + At(0, y, width);
        line[0] = 0.f;
        for (int x = 0; x < width; ++x)
            line[static_cast<size_t>(x) + 1] = line[static_cast<size_t>(x)] + row[x];
        for (int x = 0; x < width; ++x) {
            const int a = std::max(0, x - r), b = std::min(width, x + r + 1);
            row[x] = (line[static_cast<size_t>(b)] - line[static_cast<size_t>(a)]) * scale;
        }
    }
    for (int x = 0; x < width; ++x) {
        line[0] = 0.f;
        for (int y = 0; y < height; ++y)
            line[static_cast<size_t>(y) + 1] = line[static_cast<size_t>(y)] + v[At(x, y, width)];
        for (int y = 0; y < height; ++y) {
            const int a = std::max(0, y - r), b = std::min(height, y + r + 1);
            v[At(x, y, width)] = (line[static_cast<size_t>(b)] - line[static_cast<size_t>(a)]) * scale;
        }
    }
}

// A rectangle's place from PackShelves: its sheet (an index into the sizes appended to) and its
// lower-left corner there.
struct ShelfPlace {
    int sheet = 0, x = 0, y = 0;
};

// Lays rectangles of the given sizes (width, height) on shelves across sheets: tallest first so that
// a shelf wastes little above its shorter ones (equal heights keep their given order), each sheet
// about as wide as the square root of their area (at least the widest, at most `side`) and at most
// `side` high, both rounded up to `align`. Appends each sheet's size to `sheetSizes`.
std::vector<ShelfPlace> PackShelves(const std::vector<std::pair<int, int>>& sizes, int side, int align,
                                    std::vector<std::pair<int, int>>& sheetSizes) {
    long long area = 0;
    int widest = 1;
    for (const auto& [w, h] : sizes) {
        area += static_cast<long long>(w) * h;
        widest = std::max(widest, w);
    }
    const int sheetWidth =
        (std::min(side,
                  std::max(widest, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(area) * 1.1))))) +
         align - 1) /
        align * align;
    std::vector<size_t> order(sizes.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return sizes[a].second > sizes[b].second; });
    std::vector<ShelfPlace> places(sizes.size());
    int x = 0, y = 0, shelf = 0, sheet = static_cast<int>(sheetSizes.size());
    sheetSizes.push_back({sheetWidth, 0});
    for (size_t i : order) {
        const auto [w, h] = sizes[i];
        if (x + w > sheetWidth) {
            y += shelf;
            x = shelf = 0;
        }
        if (y + h > side) {
            ++sheet;
            sheetSizes.push_back({sheetWidth, 0});
            x = y = shelf = 0;
        }
        places[i] = {sheet, x, y};
        x += w;
        shelf = std::max(shelf, h);
        int& height = sheetSizes.back().second;
        height = std::max(height, (y + shelf + align - 1) / align * align);
    }
    return places;
}

}  // namespace

struct CutJob::State {
    explicit State(const Texture& knob) : coverage(knob) {}
    KnobCoverage coverage;
    std::vector<int> xs, ys;            // cell edges in whole pixels: xs from the left, ys from the top
    std::vector<Patch> horizontal;      // the knob on the bottom side of piece i * cols + j
    std::vector<bool> horizontalReady;  // (the last row has none)
    std::vector<Patch> vertical;        // the knob on the right side of piece i * cols + j
    std::vector<bool> verticalReady;
    // Each piece's block in the picture (before the sheet): left, bottom, width, height.
    std::vector<SheetRect> blocks;
    std::vector<int> shadowRadius;
    double rx = 1, ry = 1;  // picture pixels per mask unit
    int blur = 1;           // shadow blur radius, in shadow pixels
    int blurPasses = 2;
    int bevel = 1;                                // bevel width, in picture pixels
    std::vector<std::pair<int, int>> sheetSizes;  // piece sheets first, then shadow sheets, then lit sheets
    int pieceSheets = 0;
    int litSheetsFirst = -1;  // -1: no lit images
    // Each lit image's lower-left corner in the picture's pixels (on the piece sheet's lit level's
    // texel grid).
    std::vector<std::pair<int, int>> litOrigins;
    std::vector<float> mask;  // scratch of the piece being cut
    std::vector<float> soft;
};

CutJob::CutJob(CutRequest request) : request_(std::move(request)) {
    const Texture* picture = request_.picture.get();
    const Texture* knob = request_.knob.get();
    if (!picture || picture->width() <= 0 || picture->height() <= 0) {
        Fail("There is no image to cut into pieces");
        return;
    }
    if (!knob || knob->width() <= 0 || knob->height() <= 0) {
        Fail("There is no knob template (subElement) to shape the pieces with");
        return;
    }
    const int cols = request_.cols, rows = request_.rows, S = request_.cellUnits;
    if (cols < 1 || rows < 1 || S < 1) {
        Fail("A puzzle needs at least one column, one row and a cell of one mask unit");
        return;
    }
    if (picture->width() < cols || picture->height() < rows) {
        Fail("The image (" + std::to_string(picture->width()) + " x " + std::to_string(picture->height()) +
             " pixels) is too small for " + std::to_string(cols) + " x " + std::to_string(rows) +
             " pieces: every piece needs at least one pixel each way");
        return;
    }
    // A knob reaches as deep into its neighbour as the template is high; two knobs from opposite
    // sides may meet, but one may not pass through the cell.
    if (knob->width() > S || knob->height() >= S) {
        Fail("The knob template (" + std::to_string(knob->width()) + " x " + std::to_string(knob->height()) +
             " pixels) does not fit the side of a piece of " + std::to_string(S) +
             " mask units; use a smaller template or larger cells");
        return;
    }
    state_ = std::make_unique<State>(*knob);
    Layout();
}

CutJob::~CutJob() = default;

bool CutJob::Fail(std::string text) {
    if (failure_.empty()) failure_ = std::move(text);
    return false;
}

bool CutJob::done() const {
    return failed() || next_ >= static_cast<int>(result_.pieces.size());
}

float CutJob::progress() const {
    if (result_.pieces.empty()) return failed() ? 1.f : 0.f;
    return static_cast<float>(next_) / static_cast<float>(result_.pieces.size());
}

bool CutJob::Run() {
    while (Step()) {
    }
    return !failed();
}

bool CutJob::Step() {
    if (done()) return false;
    const int end =
        std::min(static_cast<int>(result_.pieces.size()), next_ + std::max(1, request_.piecesPerStep));
    const bool timed = request_.stepTime > std::chrono::steady_clock::duration::zero();
    const auto until = std::chrono::steady_clock::now() + request_.stepTime;
    while (next_ < end) {
        CutPieceAt(next_++);
        if (timed && std::chrono::steady_clock::now() >= until) break;
    }
    if (done()) {
        if (!failed() && request_.piecesCut) request_.piecesCut();
        const int litFirst = state_->litSheetsFirst;
        for (size_t n = 0; n < result_.sheets.size(); ++n) {
            if (litFirst >= 0 && static_cast<int>(n) >= litFirst) break;
            Texture& sheet = *Sheet(static_cast<int>(n));
            sheet.Apply();
            if (static_cast<int>(n) < state_->pieceSheets) sheet.BuildLevels(kLevels);
        }
        if (litFirst >= 0) MakeLitImages();
        state_.reset();  // the scratch, the patches and the template's tables
    }
    return !done();
}

void CutJob::Layout() {
    State& s = *state_;
    const Texture& picture = *request_.picture;
    const int W = picture.width(), H = picture.height();
    const int cols = request_.cols, rows = request_.rows, S = request_.cellUnits;
    const int kw = s.coverage.width(), kh = s.coverage.height();
    s.rx = static_cast<double>(W) / (static_cast<double>(cols) * S);
    s.ry = static_cast<double>(H) / (static_cast<double>(rows) * S);
    result_.cols = cols;
    result_.rows = rows;
    result_.cellPixels = {static_cast<float>(W) / static_cast<float>(cols),
                          static_cast<float>(H) / static_cast<float>(rows)};
    s.xs.resize(static_cast<size_t>(cols) + 1);
    s.ys.resize(static_cast<size_t>(rows) + 1);
    for (int j = 0; j <= cols; ++j) s.xs[static_cast<size_t>(j)] = RoundedShare(j, W, cols);
    for (int i = 0; i <= rows; ++i) s.ys[static_cast<size_t>(i)] = RoundedShare(i, H, rows);
    const float cell = std::min(result_.cellPixels.x, result_.cellPixels.y);
    s.bevel = std::clamp(static_cast<int>(std::lround(cell * 0.02f)), 1, 6);
    const int shadowReach = std::clamp(static_cast<int>(std::lround(cell * 0.05f)), 2, 24);  // picture px
    // A shadow is a blur: a quarter of the resolution each way looks the same, as long as a cell
    // keeps some fifteen shadow pixels. A reach of a shadow pixel or less is one pass of the blur.
    result_.shadowScale = std::clamp(static_cast<int>(cell / 15.f), kMinShadowScale, kMaxShadowScale);
    s.blurPasses = shadowReach <= result_.shadowScale ? 1 : 2;
    s.blur = std::max(1, static_cast<int>(std::lround(static_cast<double>(shadowReach) /
                                                      (s.blurPasses * result_.shadowScale))));

    // The edge codes, as the puzzle has always drawn them.
    Random random;
    random.InitState(request_.seed);
    size_t drawn = 0;
    auto draw = [&] {
        if (!request_.draws.empty())
            return drawn < request_.draws.size() && request_.draws[drawn++] < 0 ? -1 : 1;
        return 2 * random.Range(-1, 1) + 1;
    };
    const size_t count = static_cast<size_t>(cols) * static_cast<size_t>(rows);
    result_.pieces.resize(count);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) {
            const size_t index = At(j, i, cols);
            CutPiece& p = result_.pieces[index];
            p.column = j;
            p.row = i;
            p.top = i == 0 ? 0 : -result_.pieces[index - static_cast<size_t>(cols)].bottom;
            p.left = j == 0 ? 0 : -result_.pieces[index - 1].right;
            p.bottom = i == rows - 1 ? 0 : draw();
            p.right = j == cols - 1 ? 0 : draw();
            if (j + 1 < cols)
                result_.neighbours.emplace_back(static_cast<int>(index), static_cast<int>(index) + 1);
            if (i + 1 < rows)
                result_.neighbours.emplace_back(static_cast<int>(index), static_cast<int>(index) + cols);
        }
    std::sort(result_.neighbours.begin(), result_.neighbours.end());

    // Each block: the cell, a knob's reach on a knob side, one pixel on every other inner side.
    const int reachX = std::max(1, static_cast<int>(std::ceil(kh * s.rx))) + 1;
    const int reachY = std::max(1, static_cast<int>(std::ceil(kh * s.ry))) + 1;
    s.blocks.resize(count);
    for (size_t index = 0; index < count; ++index) {
        const CutPiece& p = result_.pieces[index];
        const int cx0 = s.xs[static_cast<size_t>(p.column)], cx1 = s.xs[static_cast<size_t>(p.column) + 1];
        const int cy1 = H - s.ys[static_cast<size_t>(p.row)], cy0 = H - s.ys[static_cast<size_t>(p.row) + 1];
        auto reach = [](int code, int knobReach) { return code == 0 ? 0 : code == 1 ? knobReach : 1; };
        const int x0 = std::max(0, cx0 - reach(p.left, reachX)),
                  x1 = std::min(W, cx1 + reach(p.right, reachX));
        const int y0 = std::max(0, cy0 - reach(p.bottom, reachY)),
                  y1 = std::min(H, cy1 + reach(p.top, reachY));
        s.blocks[index] = {x0, y0, x1 - x0, y1 - y0};
    }
    (void)kw;

    // Shelves on sheets (PackShelves; equal heights keep the pieces' row-major order). Pieces and
    // shadows go on sheets of their own: a piece sheet has smaller levels, so its images are
    // aligned for them; a shadow is a blur already, drawn as it is at any size.
    struct Item {
        int width, height;
        CutPiece* piece;
    };
    const int spread = 2 * s.blurPasses * s.blur;  // twice the blur's reach, in shadow pixels, each side
    const int side = std::max(64, request_.maxSheetSide);
    enum class Kind { Piece, Shadow };
    auto pack = [&](const std::vector<Item>& items, Kind kind, int align) {
        std::vector<std::pair<int, int>> sizes;
        sizes.reserve(items.size());
        for (const Item& it : items) sizes.emplace_back(it.width, it.height);
        const std::vector<ShelfPlace> places = PackShelves(sizes, side, align, s.sheetSizes);
        for (size_t i = 0; i < items.size(); ++i) {
            const auto [sheet, x, y] = places[i];
            CutPiece& piece = *items[i].piece;
            if (kind == Kind::Shadow) {
                piece.shadowSheet = sheet;
                piece.shadowRect.x = x + 1;
                piece.shadowRect.y = y + 1;
            } else {
                piece.sheet = sheet;
                // The sprite's rectangle takes in one transparent pixel around the block, so that a
                // renderer that samples only inside it still fades every side out over a texel.
                const SheetRect& b = s.blocks[static_cast<size_t>(&piece - result_.pieces.data())];
                piece.rect = {x + kBleed - 1, y + kBleed - 1, b.width + 2, b.height + 2};
            }
        }
    };
    {
        std::vector<Item> items;
        items.reserve(count);
        for (size_t index = 0; index < count; ++index) {
            const SheetRect& b = s.blocks[index];
            items.push_back(
                {Aligned(b.width + 2 * kBleed), Aligned(b.height + 2 * kBleed), &result_.pieces[index]});
        }
        pack(items, Kind::Piece, 1 << kLevels);
        s.pieceSheets = static_cast<int>(s.sheetSizes.size());
    }
    if (request_.shadows) {
        const int scale = result_.shadowScale;
        std::vector<Item> items;
        items.reserve(count);
        for (size_t index = 0; index < count; ++index) {
            const SheetRect& b = s.blocks[index];
            CutPiece& p = result_.pieces[index];
            p.shadowRect.width = (b.width + scale - 1) / scale + 2 * spread;
            p.shadowRect.height = (b.height + scale - 1) / scale + 2 * spread;
            items.push_back({p.shadowRect.width + 2, p.shadowRect.height + 2, &p});
        }
        pack(items, Kind::Shadow, 1);
    }
    // A lit image covers the piece's place and its shadow where the game lays it, with a texel of
    // nothing beyond the place at least, on the lit level's texel grid from the place's corner.
    // Its size here is what it is made in; it is trimmed to what shows, and placed on its sheet,
    // once made.
    if (request_.lit && request_.shadows) {
        constexpr int T = 1 << kLitLevel;
        const int scale = result_.shadowScale;
        const double ox = request_.litShadowOffset.x, oy = request_.litShadowOffset.y;
        s.litOrigins.resize(count);
        for (size_t index = 0; index < count; ++index) {
            const SheetRect& b = s.blocks[index];
            CutPiece& p = result_.pieces[index];
            const int q0x = b.x - kBleed, q0y = b.y - kBleed;
            const int q1x = q0x + Aligned(b.width + 2 * kBleed), q1y = q0y + Aligned(b.height + 2 * kBleed);
            const double sx0 = b.x - static_cast<double>(spread * scale) + ox;
            const double sy0 = b.y - static_cast<double>(spread * scale) + oy;
            const double lo[2] = {std::min<double>(q0x - T, sx0 - scale),
                                  std::min<double>(q0y - T, sy0 - scale)};
            const double hi[2] = {std::max<double>(q1x + T, sx0 + (p.shadowRect.width + 1) * scale),
                                  std::max<double>(q1y + T, sy0 + (p.shadowRect.height + 1) * scale)};
            const int lx = q0x - T * static_cast<int>(std::ceil((q0x - lo[0]) / T));
            const int ly = q0y - T * static_cast<int>(std::ceil((q0y - lo[1]) / T));
            s.litOrigins[index] = {lx, ly};
            const int w = static_cast<int>(std::ceil((hi[0] - lx) / T));
            const int h = static_cast<int>(std::ceil((hi[1] - ly) / T));
            p.litRect = {0, 0, w, h};
        }
        s.litSheetsFirst = static_cast<int>(s.sheetSizes.size());
        result_.litLevel = kLitLevel;
    }
    // Made when their first image is cut, so that starting a large cut costs no time.
    result_.sheets.resize(s.sheetSizes.size());

    // Pivots: the cell's top-left corner.
    for (size_t index = 0; index < count; ++index) {
        CutPiece& p = result_.pieces[index];
        const SheetRect& b = s.blocks[index];
        // (The cell's true corner, not its whole-pixel edge: the piece is placed at the former.)
        const double cx0 = static_cast<double>(p.column) * W / cols;
        const double cy1 = H - static_cast<double>(p.row) * H / rows;
        p.pictureLeft = b.x - 1;
        p.pictureBottom = b.y - 1;
        p.pivot = {static_cast<float>((cx0 - p.pictureLeft) / p.rect.width),
                   static_cast<float>((cy1 - p.pictureBottom) / p.rect.height)};
        if (request_.shadows) {
            const int scale = result_.shadowScale;
            const double sx0 = b.x - static_cast<double>(spread * scale);
            const double sy0 = b.y - static_cast<double>(spread * scale);
            p.shadowPivot = {static_cast<float>((cx0 - sx0) / (p.shadowRect.width * scale)),
                             static_cast<float>((cy1 - sy0) / (p.shadowRect.height * scale))};
        }
        if (s.litSheetsFirst >= 0) {
            constexpr int T = 1 << kLitLevel;
            const auto [lx, ly] = s.litOrigins[index];
            p.litPivot = {static_cast<float>((cx0 - lx) / (p.litRect.width * T)),
                          static_cast<float>((cy1 - ly) / (p.litRect.height * T))};
        }
    }
    s.horizontal.resize(count);
    s.horizontalReady.assign(count, false);
    s.vertical.resize(count);
    s.verticalReady.assign(count, false);
}

std::shared_ptr<Texture>& CutJob::Sheet(int n) {
    std::shared_ptr<Texture>& sheet = result_.sheets[static_cast<size_t>(n)];
    if (!sheet) {
        const auto [width, height] = state_->sheetSizes[static_cast<size_t>(n)];
        const bool pieces = n < state_->pieceSheets;
        const bool lit = state_->litSheetsFirst >= 0 && n >= state_->litSheetsFirst;
        sheet = Texture::Create(width, std::max(pieces ? 1 << kLevels : 1, height));
        sheet->name = (pieces ? "PieceSheet" : lit ? "LitSheet" : "ShadowSheet") + std::to_string(n);
        sheet->wrapMode = WrapMode::Clamp;
        sheet->filterMode = FilterMode::Bilinear;
    }
    return sheet;
}

void CutJob::CutPieceAt(int index) {
    State& s = *state_;
    const Texture& picture = *request_.picture;
    const int W = picture.width(), H = picture.height();
    const int cols = request_.cols, S = request_.cellUnits;
    const KnobCoverage& knob = s.coverage;
    const int kw = knob.width(), kh = knob.height();
    const int half = (S - kw) / 2;
    CutPiece& p = result_.pieces[static_cast<size_t>(index)];
    const SheetRect b = s.blocks[static_cast<size_t>(index)];

    // The knob on the bottom (horizontal) or right (vertical) side of piece (j, i); it points
    // towards the side whose piece has code 1 there.
    auto patch = [&](bool horizontal, int j, int i) -> Patch& {
        const size_t key = At(j, i, cols);
        Patch& patchRef = horizontal ? s.horizontal[key] : s.vertical[key];
        std::vector<bool>& ready = horizontal ? s.horizontalReady : s.verticalReady;
        if (ready[key]) return patchRef;
        ready[key] = true;
        const CutPiece& owner = result_.pieces[key];
        const bool ahead = horizontal ? owner.bottom == 1 : owner.right == 1;  // down / right
        const double scaleAlong = horizontal ? s.rx : s.ry, scaleOut = horizontal ? s.ry : s.rx;
        const double along0 =
            (static_cast<double>(horizontal ? j : (request_.rows - 1 - i)) * S + half) * scaleAlong;
        const int edge = horizontal ? H - s.ys[static_cast<size_t>(i) + 1] : s.xs[static_cast<size_t>(j) + 1];
        const int reach = static_cast<int>(std::ceil(kh * scaleOut));
        const int a0 = static_cast<int>(std::floor(along0)),
                  a1 = static_cast<int>(std::ceil(along0 + kw * scaleAlong));
        // Outward runs from the edge: down (horizontal, ahead), up, right (vertical, ahead), left.
        const bool outwardNegative = horizontal ? ahead : !ahead;
        const int o0 = outwardNegative ? edge - reach : edge;
        Patch& out = patchRef;
        out.usesLeft = 2;
        if (horizontal) {
            out.x0 = a0;
            out.y0 = o0;
            out.width = a1 - a0;
            out.height = reach;
        } else {
            out.x0 = o0;
            out.y0 = a0;
            out.width = reach;
            out.height = a1 - a0;
        }
        out.cover.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0.f);
        const bool areaFilter = scaleAlong <= 1.0 && scaleOut <= 1.0;
        const double sharpen = std::min(scaleAlong, scaleOut);
        // The knob turned with the side: mirrored across when it points down or left, as the half
        // turn of the template does.
        const bool mirror = outwardNegative;
        for (int oy = 0; oy < out.height; ++oy)
            for (int ox = 0; ox < out.width; ++ox) {
                const int px = out.x0 + ox, py = out.y0 + oy;
                const int along = horizontal ? px : py, outward = horizontal ? py : px;
                double t0 = (along - along0) / scaleAlong, t1 = (along + 1 - along0) / scaleAlong;
                double u0 = outwardNegative ? (edge - outward - 1) / scaleOut : (outward - edge) / scaleOut;
                double u1 = u0 + 1.0 / scaleOut;
                if (mirror) {
                    const double m0 = kw - t1, m1 = kw - t0;
                    t0 = m0;
                    t1 = m1;
                }
                float c;
                if (areaFilter) {
                    c = knob.Area(t0, u0, t1, u1);
                } else {
                    const float a = knob.Bilinear(0.5 * (t0 + t1), 0.5 * (u0 + u1));
                    c = std::clamp(static_cast<float>((a - 0.5) * sharpen + 0.5), 0.f, 1.f);
                }
                out.cover[At(ox, oy, out.width)] = c;
            }
        return out;
    };
    auto release = [&](bool horizontal, int j, int i) {
        Patch& q = horizontal ? s.horizontal[At(j, i, cols)] : s.vertical[At(j, i, cols)];
        if (--q.usesLeft <= 0) std::vector<float>().swap(q.cover);
    };

    // The sides: which patch, and whether it is this piece's knob or a socket in it.
    struct Side {
        int code;
        bool horizontal;
        int j, i;
    };
    const int j = p.column, i = p.row;
    const Side sides[4] = {
        {p.top, true, j, i - 1}, {p.bottom, true, j, i}, {p.left, false, j - 1, i}, {p.right, false, j, i}};

    // The coverage of the block, rows from the bottom.
    std::vector<float>& m = s.mask;
    m.assign(static_cast<size_t>(b.width) * static_cast<size_t>(b.height), 0.f);
    const int cx0 = s.xs[static_cast<size_t>(j)] - b.x, cx1 = s.xs[static_cast<size_t>(j) + 1] - b.x;
    const int cy0 = H - s.ys[static_cast<size_t>(i) + 1] - b.y, cy1 = H - s.ys[static_cast<size_t>(i)] - b.y;
    for (int y = cy0; y < cy1; ++y)
        std::fill(m.begin() + static_cast<long>(At(cx0, y, b.width)),
                  m.begin() + static_cast<long>(At(cx1, y, b.width)), 1.f);
    auto inBlock = [&](int x, int y) { return x >= 0 && y >= 0 && x < b.width && y < b.height; };

    // Sockets carve the cell; then their soft rims move one pixel into the hole, so that the
    // knob laid in it leaves nothing translucent between the two.
    for (const Side& side : sides) {
        if (side.code != -1) continue;
        const Patch& q = patch(side.horizontal, side.j, side.i);
        const int qx = q.x0 - b.x, qy = q.y0 - b.y;
        std::vector<float> carved(q.cover.size());
        for (int y = 0; y < q.height; ++y)
            for (int x = 0; x < q.width; ++x) {
                const float c = q.cover[At(x, y, q.width)];
                float& v =
                    inBlock(qx + x, qy + y) ? m[At(qx + x, qy + y, b.width)] : carved[At(x, y, q.width)];
                v *= 1.f - c;
                carved[At(x, y, q.width)] = inBlock(qx + x, qy + y) ? v : 0.f;
            }
        for (int y = 0; y < q.height; ++y)
            for (int x = 0; x < q.width; ++x) {
                if (!inBlock(qx + x, qy + y)) continue;
                const float c = carved[At(x, y, q.width)];
                if (c >= 1.f) continue;
                float& v = m[At(qx + x, qy + y, b.width)];
                if (c > 0.f) {
                    v = 1.f;
                    continue;
                }
                if (q.cover[At(x, y, q.width)] <= 0.f) continue;  // outside the cell
                float edge = 0.f;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int xx = x + dx, yy = y + dy;
                        if (xx < 0 || yy < 0 || xx >= q.width || yy >= q.height) continue;
                        if (q.cover[At(xx, yy, q.width)] <= 0.f) continue;
                        edge = std::max(edge, carved[At(xx, yy, q.width)]);
                    }
                v = edge;
            }
        // Across the socket's mouth, on the cell's own edge, the hole keeps the plain carve: the
        // knob's piece covers that line fully (it reaches a pixel over its side), and a rim moved
        // there would show on this piece alone as a line across the mouth.
        const bool horizontalMouth = side.horizontal;
        const int line =
            side.horizontal ? (&side == &sides[0] ? cy1 - 1 : cy0) : (&side == &sides[2] ? cx0 : cx1 - 1);
        for (int y = 0; y < q.height; ++y)
            for (int x = 0; x < q.width; ++x) {
                const int bx = qx + x, by = qy + y;
                if ((horizontalMouth ? by : bx) != line || !inBlock(bx, by)) continue;
                if (q.cover[At(x, y, q.width)] <= 0.f) continue;
                m[At(bx, by, b.width)] = carved[At(x, y, q.width)];
            }
    }
    // One pixel over every inner side, as far as the cell is covered next to it (not across a
    // socket's mouth).
    if (p.left != 0 && cx0 > 0)
        for (int y = cy0; y < cy1; ++y) m[At(cx0 - 1, y, b.width)] = m[At(cx0, y, b.width)];
    if (p.right != 0 && cx1 < b.width)
        for (int y = cy0; y < cy1; ++y) m[At(cx1, y, b.width)] = m[At(cx1 - 1, y, b.width)];
    if (p.bottom != 0 && cy0 > 0)
        for (int x = cx0; x < cx1; ++x) m[At(x, cy0 - 1, b.width)] = m[At(x, cy0, b.width)];
    if (p.top != 0 && cy1 < b.height)
        for (int x = cx0; x < cx1; ++x) m[At(x, cy1, b.width)] = m[At(x, cy1 - 1, b.width)];
    auto corner = [&](bool both, int x, int y) {
        if (both && inBlock(x, y)) m[At(x, y, b.width)] = 1.f;
    };
    corner(p.left != 0 && p.bottom != 0, cx0 - 1, cy0 - 1);
    corner(p.right != 0 && p.bottom != 0, cx1, cy0 - 1);
    corner(p.left != 0 && p.top != 0, cx0 - 1, cy1);
    corner(p.right != 0 && p.top != 0, cx1, cy1);
    // Knobs.
    for (const Side& side : sides) {
        if (side.code != 1) continue;
        const Patch& q = patch(side.horizontal, side.j, side.i);
        const int qx = q.x0 - b.x, qy = q.y0 - b.y;
        for (int y = 0; y < q.height; ++y)
            for (int x = 0; x < q.width; ++x)
                if (inBlock(qx + x, qy + y)) {
                    float& v = m[At(qx + x, qy + y, b.width)];
                    v = std::max(v, q.cover[At(x, y, q.width)]);
                }
    }
    for (const Side& side : sides)
        if (side.code != 0) release(side.horizontal, side.j, side.i);

    // The bevel: the outline blurred, read a little towards the light and a little away from it.
    std::vector<float>& soft = s.soft;
    if (request_.bevel) {
        soft = m;
        BoxBlur(soft, b.width, b.height, s.bevel);
    }
    auto softAt = [&](int x, int y) { return inBlock(x, y) ? soft[At(x, y, b.width)] : 0.f; };

    // The piece's pixels, with the ring of picture colours around them.
    Texture& sheet = *Sheet(p.sheet);
    std::vector<Color32>& out = sheet.mutableData();
    const std::vector<Color32>& src = picture.data();
    const int sw = sheet.width();
    const int o = s.bevel;
    // The ring fills the piece's whole place in the sheet, which is aligned for the smaller levels:
    // each texel of a level then averages this piece's pixels only.
    const int placeWidth = Aligned(b.width + 2 * kBleed), placeHeight = Aligned(b.height + 2 * kBleed);
    for (int y = -kBleed; y < placeHeight - kBleed; ++y) {
        const int py = std::clamp(b.y + y, 0, H - 1);
        Color32* to = out.data() + At(p.rect.x + 1 - kBleed, p.rect.y + 1 + y, sw);
        const Color32* from = src.data() + At(0, py, W);
        for (int x = -kBleed; x < placeWidth - kBleed; ++x, ++to) {
            Color32 c = from[std::clamp(b.x + x, 0, W - 1)];
            const float cover = inBlock(x, y) ? m[At(x, y, b.width)] : 0.f;
            if (cover <= 0.f) {
                c.a = 0;
            } else {
                if (request_.bevel) {
                    const float e = softAt(x + o, y - o) - softAt(x - o, y + o);
                    if (e > 0.004f || e < -0.004f) {
                        auto shade = [e](std::uint8_t v) {
                            const float f = static_cast<float>(v) / 255.f;
                            const float g = e > 0.f ? f + (1.f - f) * 0.24f * e : f * (1.f + 0.24f * e);
                            return ToByte(g);
                        };
                        c.r = shade(c.r);
                        c.g = shade(c.g);
                        c.b = shade(c.b);
                    }
                }
                c.a = cover >= 1.f ? c.a : ToByte(static_cast<float>(c.a) / 255.f * cover);
            }
            *to = c;
        }
    }

    // The main colour, from the picture's pixels the piece covers (about 4,096 of them at most).
    {
        const long long area = static_cast<long long>(b.width) * b.height;
        int stride = 1;
        while (area / (static_cast<long long>(stride) * stride) > 4096) ++stride;
        ColourTally tally;
        for (int y = 0; y < b.height; y += stride) {
            const Color32* from = src.data() + At(0, std::clamp(b.y + y, 0, H - 1), W);
            for (int x = 0; x < b.width; x += stride)
                if (m[At(x, y, b.width)] >= 0.5f) tally.Add(from[std::clamp(b.x + x, 0, W - 1)]);
        }
        p.mainColour = tally.Main();
    }

    // The shadow: the outline at a lower resolution, blurred twice.
    if (request_.shadows && p.shadowSheet >= 0) {
        const int spread = 2 * s.blurPasses * s.blur;
        const int w = p.shadowRect.width, h = p.shadowRect.height;
        std::vector<float> shadow(static_cast<size_t>(w) * static_cast<size_t>(h), 0.f);
        const int scale = result_.shadowScale;
        const float share = 1.f / static_cast<float>(scale * scale);
        for (int y = 0; y < b.height; ++y) {
            const int sy = y / scale + spread;
            for (int x = 0; x < b.width; ++x)
                shadow[At(x / scale + spread, sy, w)] += m[At(x, y, b.width)] * share;
        }
        for (int pass = 0; pass < s.blurPasses; ++pass) BoxBlur(shadow, w, h, s.blur);
        Texture& shadowSheet = *Sheet(p.shadowSheet);
        std::vector<Color32>& so = shadowSheet.mutableData();
        for (int y = 0; y < h; ++y) {
            Color32* to = so.data() + At(p.shadowRect.x, p.shadowRect.y + y, shadowSheet.width());
            for (int x = 0; x < w; ++x) to[x] = {255, 255, 255, ToByte(shadow[At(x, y, w)])};
        }
        // The ring around it stays transparent white, so filtering fades it to nothing.
        for (int x = -1; x <= w; ++x) {
            so[At(p.shadowRect.x + x, p.shadowRect.y - 1, shadowSheet.width())] = {255, 255, 255, 0};
            so[At(p.shadowRect.x + x, p.shadowRect.y + h, shadowSheet.width())] = {255, 255, 255, 0};
        }
        for (int y = 0; y < h; ++y) {
            so[At(p.shadowRect.x - 1, p.shadowRect.y + y, shadowSheet.width())] = {255, 255, 255, 0};
            so[At(p.shadowRect.x + w, p.shadowRect.y + y, shadowSheet.width())] = {255, 255, 255, 0};
        }
    }
}

void CutJob::MakeLitImages() {
    State& s = *state_;
    constexpr int T = 1 << kLitLevel;
    const int scale = result_.shadowScale;
    const int spread = 2 * s.blurPasses * s.blur;
    // Shadow samples per lit texel, each way: about one per shadow texel it covers.
    const int n = std::max(1, T / scale);
    const float share = 1.f / static_cast<float>(n * n);
    const ColorRGBA shade = request_.litShadowColour;
    const double ox = request_.litShadowOffset.x, oy = request_.litShadowOffset.y;
    // Each image made whole, then trimmed; the sheets are laid out once all are known.
    std::vector<std::vector<Color32>> images(result_.pieces.size());
    for (size_t index = 0; index < result_.pieces.size(); ++index) {
        CutPiece& p = result_.pieces[index];
        if (p.shadowSheet < 0) continue;
        const Texture& pieceSheet = *result_.sheets[static_cast<size_t>(p.sheet)];
        if (pieceSheet.levels.size() < static_cast<size_t>(kLitLevel))
            continue;  // (sized for them: not seen)
        const Texture& level = *pieceSheet.levels[static_cast<size_t>(kLitLevel) - 1];
        const Texture& shadows = *result_.sheets[static_cast<size_t>(p.shadowSheet)];
        const SheetRect& b = s.blocks[static_cast<size_t>(index)];
        const SheetRect& sr = p.shadowRect;
        // The piece's place on the level, in its texels, and where the lit image starts from it.
        const int placeX = (p.rect.x - (kBleed - 1)) / T, placeY = (p.rect.y - (kBleed - 1)) / T;
        const int placeW = Aligned(b.width + 2 * kBleed) / T, placeH = Aligned(b.height + 2 * kBleed) / T;
        const auto [lx, ly] = s.litOrigins[index];
        const int dx = (lx - (b.x - kBleed)) / T, dy = (ly - (b.y - kBleed)) / T;
        const double sx0 = b.x - static_cast<double>(spread * scale) + ox;
        const double sy0 = b.y - static_cast<double>(spread * scale) + oy;
        // The shadow's alpha at a point of its own texel grid (centres at i + 0.5), filtered; its
        // sheet's ring around it is transparent, and nothing is read beyond that.
        auto shadowAt = [&](double u, double v) {
            u -= 0.5;
            v -= 0.5;
            const double fu = std::floor(u), fv = std::floor(v);
            const int c = static_cast<int>(fu), r = static_cast<int>(fv);
            const double tu = u - fu, tv = v - fv;
            auto a = [&](int cc, int rr) -> double {
                if (cc < 0 || rr < 0 || cc >= sr.width || rr >= sr.height) return 0.0;
                return shadows.data()[At(sr.x + cc, sr.y + rr, shadows.width())].a / 255.0;
            };
            return (a(c, r) * (1 - tu) + a(c + 1, r) * tu) * (1 - tv) +
                   (a(c, r + 1) * (1 - tu) + a(c + 1, r + 1) * tu) * tv;
        };
        const Color32* from = level.data().data();
        std::vector<Color32> out(static_cast<size_t>(p.litRect.width) *
                                 static_cast<size_t>(p.litRect.height));
        const int lw = p.litRect.width;
        for (int j = 0; j < p.litRect.height; ++j)
            for (int i = 0; i < p.litRect.width; ++i) {
                Color32 piece{0, 0, 0, 0};
                const int pi = dx + i, pj = dy + j;
                if (pi >= 0 && pj >= 0 && pi < placeW && pj < placeH)
                    piece = from[At(placeX + pi, placeY + pj, level.width())];
                float cover = 0.f;
                for (int sy = 0; sy < n; ++sy)
                    for (int sx = 0; sx < n; ++sx) {
                        const double px = lx + T * i + (sx + 0.5) * T / n,
                                     py = ly + T * j + (sy + 0.5) * T / n;
                        cover += static_cast<float>(shadowAt((px - sx0) / scale, (py - sy0) / scale));
                    }
                // The piece over its shadow, as the two are drawn one on the other.
                const float pa = static_cast<float>(piece.a) / 255.f;
                const float sa = shade.a * cover * share * (1.f - pa);
                const float a = pa + sa;
                Color32& o = out[At(i, j, lw)];
                if (a <= 0.f) {
                    o = {ToByte(shade.r), ToByte(shade.g), ToByte(shade.b), 0};
                    continue;
                }
                auto mix = [&](std::uint8_t c, float tone) {
                    return ToByte((static_cast<float>(c) / 255.f * pa + tone * sa) / a);
                };
                o = {mix(piece.r, shade.r), mix(piece.g, shade.g), mix(piece.b, shade.b), ToByte(a)};
            }
        // The sprite takes in what shows and a texel around it, not the whole image: every pixel
        // drawn costs, and the far end of the shadow's blur, a step or two of alpha in a dark
        // colour, shows on no table.
        constexpr std::uint8_t kUnseen = 3;
        int x0 = p.litRect.width, y0 = p.litRect.height, x1 = -1, y1 = -1;
        for (int j = 0; j < p.litRect.height; ++j)
            for (int i = 0; i < lw; ++i)
                if (out[At(i, j, lw)].a > kUnseen) {
                    x0 = std::min(x0, i);
                    x1 = std::max(x1, i);
                    y0 = std::min(y0, j);
                    y1 = std::max(y1, j);
                }
        if (x1 < 0) continue;  // nothing shows (not seen: a piece covers a pixel at least)
        x0 = std::max(0, x0 - 1);
        y0 = std::max(0, y0 - 1);
        x1 = std::min(p.litRect.width, x1 + 2);  // one past the last column kept
        y1 = std::min(p.litRect.height, y1 + 2);
        const double cx = static_cast<double>(p.litPivot.x) * p.litRect.width,
                     cy = static_cast<double>(p.litPivot.y) * p.litRect.height;
        std::vector<Color32>& kept = images[index];
        kept.resize(static_cast<size_t>(x1 - x0) * static_cast<size_t>(y1 - y0));
        for (int j = y0; j < y1; ++j)
            std::copy(out.begin() + static_cast<long>(At(x0, j, lw)),
                      out.begin() + static_cast<long>(At(x1, j, lw)),
                      kept.begin() + static_cast<long>(At(0, j - y0, x1 - x0)));
        p.litRect = {0, 0, x1 - x0, y1 - y0};
        p.litPivot = {static_cast<float>((cx - x0) / p.litRect.width),
                      static_cast<float>((cy - y0) / p.litRect.height)};
    }

    // On sheets of their own, as the pieces are.
    std::vector<CutPiece*> made;
    std::vector<std::pair<int, int>> sizes;
    for (size_t index = 0; index < images.size(); ++index)
        if (!images[index].empty()) {
            made.push_back(&result_.pieces[index]);
            sizes.emplace_back(made.back()->litRect.width, made.back()->litRect.height);
        }
    if (made.empty()) return;
    const std::vector<ShelfPlace> places =
        PackShelves(sizes, std::max(64, request_.maxSheetSide), 1, s.sheetSizes);
    for (size_t i = 0; i < made.size(); ++i) {
        made[i]->litSheet = places[i].sheet;
        made[i]->litRect.x = places[i].x;
        made[i]->litRect.y = places[i].y;
    }
    result_.sheets.resize(s.sheetSizes.size());
    for (size_t index = 0; index < images.size(); ++index) {
        const CutPiece& p = result_.pieces[index];
        if (images[index].empty()) continue;
        Texture& lit = *Sheet(p.litSheet);
        std::vector<Color32>& to = lit.mutableData();
        for (int j = 0; j < p.litRect.height; ++j)
            std::copy_n(images[index].begin() + static_cast<long>(At(0, j, p.litRect.width)), p.litRect.width,
                        to.begin() + static_cast<long>(At(p.litRect.x, p.litRect.y + j, lit.width())));
        std::vector<Color32>().swap(images[index]);
    }
    for (size_t k = static_cast<size_t>(s.litSheetsFirst); k < result_.sheets.size(); ++k)
        Sheet(static_cast<int>(k))->Apply();
}

}  // namespace tessaro::cutting
