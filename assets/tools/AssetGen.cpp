/*
 * Turns command-line arguments into a list of jobs and runs them in order, writing pictures, logo,
 * icons, sounds and music below one output folder. RunAssetGen reads the arguments before it
 * starts a job, so a wrong one is reported with nothing written. One Writer then paints or
 * synthesises each asset, encodes it in memory and passes the bytes to WriteFileAtomically. The
 * first job that fails ends the run, and files already written stay.
 */
#include "AssetGen.hpp"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "ImageFiles.hpp"
#include "Logo.hpp"
#include "Pictures.hpp"
#include "Sounds.hpp"
#include "Wav.hpp"

namespace tessaro::assetgen {

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: tessaro_assetgen --out DIR [--png-previews] "
    "[all|pictures|picture:NAME|logo|icons|sounds|music]...\n"
    "       tessaro_assetgen --list\n";

// `picture` is set for Kind::Picture alone and stays null for the rest. It points at a recipe the
// job doesn't own.
struct Job {
    enum class Kind { Picture, Logo, Icons, Sounds, Music } kind;
    const PictureRecipe* picture = nullptr;
};

// The logo on an opaque square of `side` pixels, as a home screen shows an application: each
// icon pixel is the average of the logo pixels it covers, over the backdrop colour.
ImageRGBA SquareIcon(const ImageRGBA& logo, int side) {
    const vec3 backdrop(0.09f, 0.11f, 0.16f);
    ImageRGBA icon(side, side);
    // The logo spans 86 % of the width, centred; the rest is backdrop (safe for round masks).
    const float scale = static_cast<float>(logo.width) / (0.86f * static_cast<float>(side));
    // `scale` is the number of logo pixels per icon pixel. A logo 1000 pixels wide on a 192-pixel
    // icon would give 1000 / 165.12, about 6.06.
    const float drawnHeight = static_cast<float>(logo.height) / scale;
    const float left = 0.07f * static_cast<float>(side);
    const float top = (static_cast<float>(side) - drawnHeight) * 0.5f;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // In the margin these are negative: with that same logo, x = 0 gives (0 - 13.44) *
            // 6.06, about -81.
            const int x0 = static_cast<int>((static_cast<float>(x) - left) * scale);
            const int y0 = static_cast<int>((static_cast<float>(y) - top) * scale);
            // The whole part of the scale sets the block size, 6 × 6 for 6.06. The minimum of 1
            // keeps a logo smaller than the icon from yielding empty blocks and a division by
            // zero.
            const int n = std::max(1, static_cast<int>(scale));
            vec3 sum(0.0f);
            float alpha = 0.0f;
            for (int dy = 0; dy < n; ++dy)
                for (int dx = 0; dx < n; ++dx) {
                    const int sx = x0 + dx, sy = y0 + dy;
                    // Skipped samples still count in the divisor below, so they act as transparent
                    // and let the backdrop through.
                    if (sx < 0 || sy < 0 || sx >= logo.width || sy >= logo.height) continue;
                    const vec4 p = logo.at(sx, sy);
                    // Weighting by alpha keeps the stored colour of clear pixels out of the
                    // average.
                    sum += vec3(p) * p.a;
                    alpha += p.a;
                }
            const float count = static_cast<float>(n * n);
            // If half the block is opaque red and half clear, the red adds 0.5 and the backdrop
            // half its colour: (0.545, 0.055, 0.08).
            icon.at(x, y) = vec4(sum / count + backdrop * (1.0f - alpha / count), 1.0f);
        }
    return icon;
}

// Holds references to both streams, so they must outlive it.
class Writer {
  public:
    Writer(fs::path root, bool pngPreviews, std::ostream& out, std::ostream& err)
        : root_(std::move(root)), pngPreviews_(pngPreviews), out_(out), err_(err) {}

    // Returns false once a write has failed; Write has by then put the reason on err_. The line
    // with the time goes to out_ only when every file of the job was written.
    bool Run(const Job& job) {
        const auto started = std::chrono::steady_clock::now();
        std::string what;
        bool ok = true;
        switch (job.kind) {
            case Job::Kind::Picture: {
                what = "picture " + std::string(job.picture->name);
                const Image picture = job.picture->paint();
                // Made from the painted pixels and not from the encoded JPEG, so the preview is
                // compressed only once.
                const Image preview = Downscale(picture, kPreviewFactor);
                const std::string file = std::string(job.picture->name);
                // The && stops at the first failure, so no preview is written for a picture that
                // could not be.
                ok = Write("pictures/" + file + ".jpg", EncodeJpeg(picture, kJpegQuality)) &&
                     Write("previews/" + file + ".jpg", EncodeJpeg(preview, kJpegQuality));
                if (ok && pngPreviews_) ok = Write("previews/" + file + ".png", EncodePng(preview));
                break;
            }
            case Job::Kind::Logo:
                what = "logo";
                ok = Write("logo.png", EncodePng(PaintLogo()));
                break;
            case Job::Kind::Icons: {
                what = "icons";
                // Painted once and shared by both sizes.
                const ImageRGBA logo = PaintLogo();
                for (int side : {192, 512})
                    ok = ok && Write("icons/icon-" + std::to_string(side) + ".png",
                                     EncodePng(SquareIcon(logo, side)));
                break;
            }
            case Job::Kind::Sounds:
                what = "sounds";
                for (const SoundRecipe& sound : Sounds()) {
                    const Clip clip = sound.make();
                    // Testing ok first skips encoding and writing after a failure and keeps a
                    // later success from hiding it.
                    ok = ok && Write("sounds/" + std::string(sound.name) + ".wav",
                                     EncodeWav(clip.samples, clip.sampleRate));
                }
                break;
            case Job::Kind::Music:
                what = "music";
                for (const SoundRecipe& track : MusicTracks()) {
                    const Clip clip = track.make();
                    ok = ok && Write("music/" + std::string(track.name) + ".wav",
                                     EncodeWav(clip.samples, clip.sampleRate));
                }
                break;
        }
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
        if (ok) out_ << "tessaro_assetgen: " << what << " in " << ms.count() << " ms\n";
        return ok;
    }

  private:
    bool Write(const std::string& relative, const std::vector<unsigned char>& bytes) {
        std::string error;
        // Empty bytes are taken as a failed encoding. Stopping here keeps an empty file from
        // replacing an earlier good one.
        if (bytes.empty()) {
            err_ << "tessaro_assetgen: could not encode " << relative << "\n";
            return false;
        }
        if (!WriteFileAtomically(root_ / relative, bytes, error)) {
            err_ << "tessaro_assetgen: " << error << "\n";
            return false;
        }
        return true;
    }

    fs::path root_;
    bool pngPreviews_;
    std::ostream& out_;
    std::ostream& err_;
};

void AddAllPictures(std::vector<Job>& jobs) {
    // The loop variable must be a reference: the job stores its address, and that of a copy would
    // dangle after each pass.
    for (const PictureRecipe& recipe : Pictures()) jobs.push_back({Job::Kind::Picture, &recipe});
}

// Icons aren't included, neither for "all" nor for a run that names no item; they have to be asked
// for by name.
void AddEverything(std::vector<Job>& jobs) {
    AddAllPictures(jobs);
    jobs.push_back({Job::Kind::Logo});
    jobs.push_back({Job::Kind::Sounds});
    jobs.push_back({Job::Kind::Music});
}

}  // namespace

int RunAssetGen(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    std::string outDir;
    bool pngPreviews = false;
    std::vector<Job> jobs;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Answers at once, so --out isn't needed and later arguments go unread; a wrong argument
        // before it is still reported first.
        if (arg == "--list") {
            for (const PictureRecipe& recipe : Pictures()) out << recipe.name << "\n";
            return 0;
        }
        if (arg == "--out") {
            // An empty name is refused here as well, as a script passing an unset variable in
            // quotes would produce.
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                err << "tessaro_assetgen: --out needs a folder\n" << kUsage;
                return 2;
            }
            // Stepping past the value keeps it from being read as an item. If --out is repeated,
            // the last folder wins.
            outDir = args[++i];
        } else if (arg == "--png-previews") {
            pngPreviews = true;
        } else if (arg == "all") {
            AddEverything(jobs);
        } else if (arg == "pictures") {
            AddAllPictures(jobs);
        } else if (arg.starts_with("picture:")) {
            // 8 is the length of "picture:", so "picture:tiles" looks up "tiles".
            const PictureRecipe* recipe = FindPicture(std::string_view(arg).substr(8));
            if (recipe == nullptr) {
                err << "tessaro_assetgen: no picture named \"" << arg.substr(8) << "\" (--list shows them)\n";
                return 2;
            }
            jobs.push_back({Job::Kind::Picture, recipe});
        } else if (arg == "logo") {
            jobs.push_back({Job::Kind::Logo});
        } else if (arg == "icons") {
            jobs.push_back({Job::Kind::Icons});
        } else if (arg == "sounds") {
            jobs.push_back({Job::Kind::Sounds});
        } else if (arg == "music") {
            jobs.push_back({Job::Kind::Music});
        } else {
            err << "tessaro_assetgen: unknown item \"" << arg << "\"\n" << kUsage;
            return 2;
        }
    }
    // Checked after the loop because --out may come after the items.
    if (outDir.empty()) {
        err << "tessaro_assetgen: --out is required\n" << kUsage;
        return 2;
    }
    // Options alone, such as --out DIR, ask for the full set. Repeated items aren't merged: "logo
    // logo" runs the job twice, and the second file replaces the first.
    if (jobs.empty()) AddEverything(jobs);
    Writer writer(outDir, pngPreviews, out, err);
    for (const Job& job : jobs) {
        if (!writer.Run(job)) return 1;
    }
    return 0;
}

}  // namespace tessaro::assetgen
