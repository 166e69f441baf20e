/*
 * Turns the command line into AppOptions in one pass from left to right. Each argument is split
 * into a name and an optional inline value, and the branch for that name then asks for a value or
 * checks that none was given. Numbers are range-checked here, so a true result means those taken
 * from the arguments are within the stated limits. On a false result error holds the text and out
 * may be partly filled, so it should not be used.
 */
#include "app/AppOptions.hpp"

#include <charconv>
#include <cmath>
#include <optional>

#include "platform/NumberText.hpp"

namespace tessaro::app {

namespace {

constexpr int kMaxWindowSide = 16384;

// The whole text must be a number: from_chars stops at the first character it cannot use, so "12a"
// is refused by the end check. It takes a minus sign but no plus sign or leading space, and an
// overflow comes back in ec. "12a" still leaves 12 in out, so only the result tells whether out is
// valid.
bool ParseNumber(std::string_view s, int& out) {
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc{} && end == s.data() + s.size();
}

bool ParseNumber(std::string_view s, float& out) {
    const std::optional<float> v = numbertext::ParsePlainFloat(s);
    if (v) out = *v;
    return v.has_value();
}

bool ParseSize(std::string_view s, int& w, int& h) {
    // "1280x720" splits at index 4 into "1280" and "720". A missing side, as in "1280x", fails as
    // empty text, and "1x2x3" fails because "2x3" is not a number.
    size_t x = s.find_first_of("xX");
    if (x == std::string_view::npos) return false;
    return ParseNumber(s.substr(0, x), w) && ParseNumber(s.substr(x + 1), h) && w > 0 && h > 0 &&
           w <= kMaxWindowSide && h <= kMaxWindowSide;
}

}  // namespace

bool ParseArguments(std::span<const std::string_view> args, AppOptions& out, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        std::string_view name = arg;
        std::optional<std::string_view> inlineValue;
        // Splits at the first '=' only, so "--image=a=b" gives the value "a=b". "--frames=" gives
        // an empty value rather than none, which the branch then refuses. A single-dash argument
        // is not split: "-h=1" ends as an unknown option.
        if (size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            inlineValue = arg.substr(eq + 1);
        }
        auto value = [&](std::string_view& v) {
            if (inlineValue) {
                v = *inlineValue;
                return true;
            }
            if (i + 1 >= args.size()) {
                error = std::string(name) + " needs a value";
                return false;
            }
            // Moving i on keeps the value from being read as the next option. The text is taken
            // whatever it begins with, which lets "--seed -5" work.
            v = args[++i];
            return true;
        };
        // Refuses "--debug=1" and the like, where the value would otherwise be dropped silently.
        auto flag = [&] {
            if (!inlineValue) return true;
            error = std::string(name) + " takes no value";
            return false;
        };
        std::string_view v;
        if (name == "--help" || name == "-h") {
            if (!flag()) return false;
            // Parsing goes on after this, so a bad argument later in the line still makes the
            // whole call fail.
            out.help = true;
        } else if (name == "--fullscreen") {
            if (!flag()) return false;
            out.fullscreen = true;
        } else if (name == "--windowed") {
            if (!value(v)) return false;
            if (!ParseSize(v, out.width, out.height)) {
                error = "--windowed takes WIDTHxHEIGHT in pixels, such as 1280x720";
                return false;
            }
            // Undoes an earlier --fullscreen. In the other order the size is kept: "--windowed
            // 800x600 --fullscreen" fills the screen with 800 and 600 still in width and height.
            out.fullscreen = false;
        } else if (name == "--frames") {
            if (!value(v)) return false;
            // Zero is refused because frames uses it for running until quit; leaving the option
            // out is the way to ask for that.
            if (!ParseNumber(v, out.frames) || out.frames < 1) {
                error = "--frames takes a whole number of frames, at least 1";
                return false;
            }
        } else if (name == "--fixed-step") {
            if (!value(v)) return false;
            // The finite check is needed for NaN, which compares false against both limits and
            // would pass them.
            if (!ParseNumber(v, out.fixedStep) || !std::isfinite(out.fixedStep) || out.fixedStep <= 0.f ||
                out.fixedStep > 1.f) {
                error = "--fixed-step takes seconds per frame, above 0 and at most 1";
                return false;
            }
        } else if (name == "--no-vsync") {
            if (!flag()) return false;
            out.vsync = false;
        } else if (name == "--frame-stats") {
            if (!flag()) return false;
            out.frameStats = true;
        } else if (name == "--screenshot" || name == "--script" || name == "--data-dir" ||
                   name == "--assets-dir") {
            if (!value(v)) return false;
            if (v.empty()) {
                error = std::string(name) + " needs a path";
                return false;
            }
            // The last arm has no test of its own, so a name added to the condition above also
            // needs an arm here, or its path lands in assetsDir.
            std::string& target = name == "--screenshot" ? out.screenshotPath
                                  : name == "--script"   ? out.scriptPath
                                  : name == "--data-dir" ? out.dataDir
                                                         : out.assetsDir;
            target = v;
        } else if (name == "--debug") {
            if (!flag()) return false;
            out.debug = true;
        } else if (name == "--image" || name == "--catalogue") {
            if (!value(v)) return false;
            if (v.empty()) {
                error = std::string(name) + " needs a path";
                return false;
            }
            (name == "--image" ? out.imagePath : out.cataloguePath) = v;
        } else if (name == "--cols" || name == "--rows") {
            if (!value(v)) return false;
            int& target = name == "--cols" ? out.cols : out.rows;
            if (!ParseNumber(v, target) || target < 2 || target > 35) {
                error = std::string(name) + " takes a whole number from 2 to 35";
                return false;
            }
        } else if (name == "--autoplay-pieces") {
            if (!value(v)) return false;
            if (!ParseNumber(v, out.autoplayPieces) || out.autoplayPieces < 1) {
                error = "--autoplay-pieces takes a whole number, at least 1";
                return false;
            }
            out.autoplay = true;
        } else if (name == "--seed") {
            // Read into a local first, so out.seed is set only from a valid whole number; 0 and
            // negative seeds count as seeds and differ from no seed.
            int seed = 0;
            if (!value(v)) return false;
            if (!ParseNumber(v, seed)) {
                error = "--seed takes a whole number";
                return false;
            }
            out.seed = seed;
        } else if (name == "--scene") {
            if (!value(v)) return false;
            if (!ParseNumber(v, out.startScene) || out.startScene < 0) {
                error = "--scene takes a build index, 0 or more";
                return false;
            }
        } else if (name == "--rotation" || name == "--autoplay" || name == "--autoplay-loop" ||
                   name == "--no-ads" || name == "--ads-no-fill" || name == "--ads-no-caps" ||
                   name == "--reset-progress" || name == "--test-scene") {
            if (!flag()) return false;
            // As with the paths, the final arm catches whatever is left: a switch added to the
            // condition alone would set testScene.
            bool& target = name == "--rotation"         ? out.rotation
                           : name == "--autoplay"       ? out.autoplay
                           : name == "--autoplay-loop"  ? out.autoplayLoop
                           : name == "--no-ads"         ? out.noAds
                           : name == "--ads-no-fill"    ? out.adsNoFill
                           : name == "--ads-no-caps"    ? out.adsNoCaps
                           : name == "--reset-progress" ? out.resetProgress
                                                        : out.testScene;
            target = true;
            // No branch sets autoplay back to false, so the order of the autoplay options does not
            // matter.
            if (name == "--autoplay-loop") out.autoplay = true;
        } else {
            error = "unknown option " + std::string(arg);
            return false;
        }
    }
    return true;
}

std::string UsageText(std::string_view program) {
    // The defaults and limits in this text are typed by hand: 1280x720, 6 and 4, and 2 to 35
    // repeat AppOptions and the checks above, so a change there must be made here too.
    std::string text = "Usage: " + std::string(program) + " [options]\n\n";
    text +=
        "Tessaro, a picture jigsaw-puzzle game.\n\n"
        "Options:\n"
        "  --fullscreen          fill the screen\n"
        "  --windowed WxH        a window of W by H pixels (default 1280x720)\n"
        "  --frames N            end by itself after N frames\n"
        "  --fixed-step SECONDS  advance the clocks by SECONDS each frame instead of real time\n"
        "  --no-vsync            do not wait for the display between frames\n"
        "  --frame-stats         at exit, print the frames drawn, the median and 95th-percentile\n"
        "                        frame time, draw calls a frame and texture uploads\n"
        "  --screenshot PATH     write the last frame to PATH as a PNG picture\n"
        "  --script PATH         play the input events in PATH (one '<frame> <event> ...' a line)\n"
        "  --data-dir PATH       keep preferences and saved games in PATH\n"
        "  --assets-dir PATH     read pictures and sounds from PATH\n"
        "  --debug               draw debugging outlines (F3 switches them at run time)\n"
        "  --image PATH          play a picture of your own: a file path or an http(s) address\n"
        "  --cols N, --rows M    cut it into N columns and M rows, 2 to 35 (default 6 and 4)\n"
        "  --rotation            its pieces are turned and must be turned back\n"
        "  --autoplay            solve the current puzzle by itself, piece by piece\n"
        "  --autoplay-loop       solve puzzle after puzzle through the catalogue\n"
        "  --autoplay-pieces N   autoplay only N drags, then leave the rest to you\n"
        "  --scene N             start at scene N of the build list (0 splash, 1 loading, 2 game,\n"
        "                        3 menu, 4 selection, 5 create your own)\n"
        "  --catalogue PATH      read the puzzles from PATH instead of the built-in catalogue\n"
        "  --no-ads              no house adverts at all\n"
        "  --ads-no-fill         house adverts never load (no videos, so no hints)\n"
        "  --ads-no-caps         full-screen adverts as often as asked for (tests)\n"
        "  --reset-progress      forget all saved games and settings before starting\n"
        "  --seed N              scatter (and cut pictures of your own) from seed N instead of the\n"
        "                        clock, so that a run can be repeated\n"
        "  --test-scene          a few sprites to drag instead of the game\n"
        "  --help, -h            print this text and exit\n\n"
        "Without a display, set SDL_VIDEODRIVER=offscreen (and SDL_AUDIODRIVER=dummy) or use xvfb-run.\n";
    return text;
}

}  // namespace tessaro::app
