// The real program, started as a separate process under SDL's offscreen video driver, driven by
// scripts of SDL events and checked through the pixels of its screenshots.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "HeadlessWorld.hpp"
#include "ProgramRunner.hpp"
#include "app/TestScene.hpp"

using namespace tessaro;

namespace {

using e2e::Picture;
using e2e::RunResult;

// Alpha is left out of the comparison. Red, green and blue may each be off by up to 3, so 250
// matches 253 but not 254.
bool Near(Color32 a, Color32 b) {
    auto d = [](std::uint8_t x, std::uint8_t y) { return std::abs(int(x) - int(y)); };
    return d(a.r, b.r) <= 3 && d(a.g, b.g) <= 3 && d(a.b, b.b) <= 3;
}

// An unknown name throws instead of returning a default, so a misspelt sprite stops the test with
// that name in the message.
const app::TestSpriteLayout& Sprite(std::string_view name) {
    for (const auto& s : app::kTestSprites)
        if (name == s.name) return s;
    throw std::runtime_error("no sprite " + std::string(name));
}

// Where a world point of the test scene shows in a window of w × h with the camera unmoved.
struct WindowPoint {
    int x, y;
};
// The window's centre shows the world origin, (320, 180) at 640 × 360. World y grows upwards and
// window y downwards, hence the minus in the second coordinate.
WindowPoint ToWindow(float wx, float wy, int w, int h) {
    // The scale comes from the height alone: the camera size is half the visible height in world
    // units. A wider window therefore shows more at the sides without enlarging anything.
    const float pixelsPerUnit = static_cast<float>(h) / (2.f * app::kTestCameraSize);
    return {static_cast<int>(std::lround(static_cast<float>(w) / 2.f + wx * pixelsPerUnit)),
            static_cast<int>(std::lround(static_cast<float>(h) / 2.f - wy * pixelsPerUnit))};
}
WindowPoint Centre(std::string_view name, int w, int h) {
    return ToWindow(Sprite(name).x, Sprite(name).y, w, h);
}

// Keeps the script, the data folder, the log and the screenshots of a test in one temporary
// folder. A second Run in the same test overwrites the script of the first.
class ProgramTest : public ::testing::Test {
  protected:
    static constexpr int kW = 640, kH = 360;
    std::string Path(const std::string& name) const { return dir_.path() + "/" + name; }
    std::string WriteScript(const std::string& text) {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the program is started to read it.
        std::ofstream(Path("script.txt")) << text;
        return Path("script.txt");
    }
    RunResult Run(const std::string& script, int frames, std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"--windowed",   std::to_string(kW) + "x" + std::to_string(kH),
                                      "--fixed-step", "0.016",
                                      "--data-dir",   Path("data"),
                                      "--script",     WriteScript(script),
                                      "--test-scene"};
        // With frames at 0 no limit is passed, and then the script itself has to end the program.
        if (frames > 0) args.insert(args.end(), {"--frames", std::to_string(frames)});
        args.insert(args.end(), extra.begin(), extra.end());
        return e2e::RunProgram(TESSARO_PROGRAM, args, dir_.path());
    }
    // Uses EXPECT because gtest's ASSERT macros need a function returning void. A failed load is
    // recorded as a failure and the caller still gets a Picture, one without pixels.
    Picture Shot(const std::string& name) {
        Picture p;
        EXPECT_TRUE(p.Load(Path(name))) << name;
        return p;
    }
    test::TempDir dir_;
};

std::string Pt(WindowPoint p) {
    return std::to_string(p.x) + " " + std::to_string(p.y);
}

}  // namespace

TEST_F(ProgramTest, AMouseDraggedSpriteShowsWhereItWasDropped) {
    const WindowPoint red = Centre("Red", kW, kH);
    const WindowPoint target{150, 300};
    // The first screenshot belongs to frame 1, before the press on frame 2. The 12 moves take
    // frames 3 to 14 and the release comes on 15, so the limit of 30 leaves time for the drop to
    // settle before the final picture.
    const RunResult run = Run("1 screenshot " + Path("before.png") + "\n" +  //
                                  "2 drag left " + Pt(red) + " " + Pt(target) + " 12\n",
                              30, {"--screenshot", Path("after.png")});
    ASSERT_EQ(run.exitCode, 0) << run.output;

    Picture before = Shot("before.png"), after = Shot("after.png");
    ASSERT_EQ(after.width, kW);
    ASSERT_EQ(after.height, kH);
    const Color32 fill = Sprite("Red").fill;
    // The picture from before the drag shows that the target was empty and Red was at its start,
    // so the two checks after it can be met only by a real move.
    EXPECT_TRUE(Near(before.At(red.x, red.y), fill));
    EXPECT_TRUE(Near(before.At(target.x, target.y), app::kTestBackground));
    EXPECT_TRUE(Near(after.At(target.x, target.y), fill));
    EXPECT_TRUE(Near(after.At(red.x, red.y), app::kTestBackground));
    // The border sits half a sprite away from the drop point; the others stayed put.
    const int half = static_cast<int>(app::kTestSpritePixels / app::kTestPixelsPerUnit * kH / 10.f / 2.f);
    bool border = false;  // the rasteriser may put an edge a pixel either way
    // Looks at four columns, from half + 1 to half - 2 pixels left of the drop point; one
    // border-coloured pixel among them is enough.
    for (int x = target.x - half - 1; x <= target.x - half + 2; ++x)
        border = border || Near(after.At(x, target.y), app::kTestBorder);
    EXPECT_TRUE(border);
    // Two pixels beyond the outermost column searched, the background must show again, which pins
    // down where the sprite ends.
    EXPECT_TRUE(Near(after.At(target.x - half - 3, target.y), app::kTestBackground));
    const WindowPoint green = Centre("Green", kW, kH);
    EXPECT_TRUE(Near(after.At(green.x, green.y), Sprite("Green").fill));
}

TEST_F(ProgramTest, AFingerDragsASpriteAndEmptySpacePansTheView) {
    const WindowPoint green = Centre("Green", kW, kH);
    // Touch positions run from 0 to 1 across the window. Dividing by the last pixel index maps x =
    // 639 to exactly 1.
    auto u = [](int x) { return std::to_string(static_cast<float>(x) / (kW - 1)); };
    auto v = [](int y) { return std::to_string(static_cast<float>(y) / (kH - 1)); };
    // The finger takes Green down by 100 pixels; then the mouse pulls empty space 72 pixels left,
    // which moves the view: everything shows 72 pixels further left.
    const RunResult run = Run("2 swipe 11 " + u(green.x) + " " + v(green.y) + " " + u(green.x) + " " +
                                  v(green.y + 100) + " 8\n" +  //
                                  "14 drag left 600 40 528 40 6\n",
                              24, {"--screenshot", Path("after.png")});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    Picture after = Shot("after.png");
    // Both movements add up here: 100 pixels down from the finger and 72 left from the view.
    EXPECT_TRUE(Near(after.At(green.x - 72, green.y + 100), Sprite("Green").fill));
    EXPECT_TRUE(Near(after.At(green.x - 72, green.y), app::kTestBackground));
    const WindowPoint blue = Centre("Blue", kW, kH);
    EXPECT_TRUE(Near(after.At(blue.x - 72, blue.y), Sprite("Blue").fill));
    // This point lies 92 pixels right of Blue's new centre, so background here shows that Blue has
    // moved away with the view.
    EXPECT_TRUE(Near(after.At(blue.x + 20, blue.y), app::kTestBackground));
}

TEST_F(ProgramTest, ResizingTheWindowRedrawsAtTheNewSize) {
    // The same 16:9 shape as 640 × 360 but 1.25 times as large, so the middle of the picture goes
    // from (320, 180) to (400, 225).
    const int w = 800, h = 450;
    // The resize comes on frame 3 of 8, which leaves later frames to be drawn at the new size
    // before the screenshot.
    const RunResult run = Run("3 resize " + std::to_string(w) + " " + std::to_string(h) + "\n", 8,
                              {"--screenshot", Path("resized.png")});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    Picture p = Shot("resized.png");
    ASSERT_EQ(p.width, w);
    ASSERT_EQ(p.height, h);
    // The camera keeps its height in world units, so the scene scales with the window.
    const WindowPoint yellow = Centre("Yellow", w, h);
    EXPECT_TRUE(Near(p.At(yellow.x, yellow.y), Sprite("Yellow").fill));
    const WindowPoint red = Centre("Red", w, h);
    EXPECT_TRUE(Near(p.At(red.x, red.y), Sprite("Red").fill));
}

TEST_F(ProgramTest, EscapeEndsTheProgramAndItsLastFrameIsKept) {
    const WindowPoint blue = Centre("Blue", kW, kH);
    const auto started = std::chrono::steady_clock::now();
    // Without a frame limit only the key can end it (the runner's own timeout is the backstop).
    const RunResult run =
        Run("1 mousedown left " + Pt(blue) + "\n2 mousemove 100 40\n3 keydown Escape\n4 keyup Escape\n", 0,
            {"--screenshot", Path("last.png")});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // Half of the runner's default 60 seconds, so a program that ignored the key and had to be
    // killed could not pass.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
    // The script has no mouseup, so Blue is still being dragged when Escape arrives and must show
    // under the pointer at (100, 40).
    Picture p = Shot("last.png");
    EXPECT_TRUE(Near(p.At(100, 40), Sprite("Blue").fill)) << "still held where the pointer was";
}

TEST_F(ProgramTest, FrameStatsArePrintedAtTheEnd) {
    const RunResult run = Run("", 6, {"--frame-stats"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const size_t at = run.output.find("Frame stats: 6 frames drawn, median ");
    ASSERT_NE(at, std::string::npos) << run.output;
    // Cuts out the one line of statistics. Without a newline after it, substr stops at the end of
    // the output.
    const std::string line = run.output.substr(at, run.output.find('\n', at) - at);
    EXPECT_NE(line.find(" draw calls a frame (at most "), std::string::npos) << line;
    // The test scene's textures go up once each, on the first frame.
    EXPECT_EQ(line.find(" 0 texture uploads"), std::string::npos) << line;
    EXPECT_EQ(Run("", 3).output.find("Frame stats"), std::string::npos) << "only when asked for";
}

TEST_F(ProgramTest, CommandLineMistakesAreReportedAndHelpListsTheOptions) {
    // Calls the runner directly, since Run would add the scene, script and window options to the
    // one under test.
    RunResult help = e2e::RunProgram(TESSARO_PROGRAM, {"--help"}, dir_.path());
    EXPECT_EQ(help.exitCode, 0);
    for (const char* option :
         {"--fullscreen", "--windowed", "--frames", "--screenshot", "--script", "--data-dir", "--debug"})
        EXPECT_NE(help.output.find(option), std::string::npos) << option;

    RunResult bad = e2e::RunProgram(TESSARO_PROGRAM, {"--frames", "none"}, dir_.path());
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.output.find("--frames takes a whole number"), std::string::npos) << bad.output;

    RunResult badScript = Run("0 mousemove 1 2\n1 fly 3 4\n", 5);
    EXPECT_EQ(badScript.exitCode, 2);
    EXPECT_NE(badScript.output.find("line 2: unknown command 'fly'"), std::string::npos) << badScript.output;

    // A screenshot that cannot be written fails the run.
    RunResult unwritable = Run("", 2, {"--screenshot", Path("no/such/folder/shot.png")});
    EXPECT_EQ(unwritable.exitCode, 1) << unwritable.output;
    EXPECT_NE(unwritable.output.find("Could not write the screenshot"), std::string::npos);
}
