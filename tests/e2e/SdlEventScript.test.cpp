// Scripts of input events: parsing, and the events they push coming back from SDL's queue.
#include "platform/sdl/SdlEventScript.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <clocale>
#include <string>

using tessaro::sdl::SdlEventScript;
using Kind = SdlEventScript::Kind;

// Messages are compared whole, so a change of wording in the parser has to be made here too.
TEST(SdlEventScript, MalformedLinesAreRefusedWithTheirLineNumber) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"0 mousemove 1 2\n1 jump 3", "line 2: unknown command 'jump'"},
        {"x mousemove 1 2", "line 1: a frame number comes first"},
        {"-1 mousemove 1 2", "line 1: a frame number comes first"},
        {"3", "line 1: a command follows the frame number"},
        {"0 mousemove 1", "line 1: mousemove X Y"},
        {"0 mousemove 1 2,5", "line 1: mousemove X Y"},
        {"0 mousemove 1 nan", "line 1: mousemove X Y"},
        {"0 mousedown thumb 1 2", "line 1: mousedown BUTTON X Y"},
        {"0 drag left 0 0 5 5 0", "line 1: drag BUTTON X0 Y0 X1 Y1 FRAMES (FRAMES at least 1)"},
        {"0 drag", "line 1: drag BUTTON X0 Y0 X1 Y1 FRAMES (FRAMES at least 1)"},
        {"0 swipe one 0 0 1 1 2", "line 1: swipe ID U0 V0 U1 V1 FRAMES (FRAMES at least 1)"},
        {"0 swipe", "line 1: swipe ID U0 V0 U1 V1 FRAMES (FRAMES at least 1)"},
        {"0 keydown NoSuchKey", "line 1: unknown key 'NoSuchKey'"},
        {"0 keydown Ctrl+NoSuchKey", "line 1: unknown key 'Ctrl+NoSuchKey'"},
        {"0 key", "line 1: key NAME"},
        {"0 resize 0 100", "line 1: resize W H (1 to 16384 pixels)"},
        {"# only a comment\n\n0 quit now", "line 3: quit takes no arguments"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(SdlEventScript::Parse(c.text, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(SdlEventScript, GesturesExpandFrameByFrameAndStepsSortByFrame) {
    // Numbers do not follow the locale: a decimal-comma locale reads the same script.
    const char* old = std::setlocale(LC_ALL, nullptr);
    // Copied because the next setlocale call may overwrite the string that the pointer refers to.
    std::string saved = old ? old : "C";
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    std::string error;
    auto script = SdlEventScript::Parse(
        "  5 screenshot /tmp/a.png   # taken late\n"
        "2 drag right 0 0 30 60 3\n"
        "2 wheel 0.5 -1\n",
        error);
    // Restored before the first assertion, since a failing ASSERT leaves the test at once and
    // later tests would inherit the German locale.
    std::setlocale(LC_ALL, saved.c_str());
    ASSERT_TRUE(script) << error;

    const auto& s = script->steps();
    // The drag gives five steps, a press on frame 2, moves on 3, 4 and 5 and a release on 6; the
    // wheel and the screenshot make seven.
    ASSERT_EQ(s.size(), 7u);
    EXPECT_EQ(s[0].kind, Kind::MouseDown);
    EXPECT_EQ(s[0].frame, 2);
    EXPECT_EQ(s[0].button, SDL_BUTTON_RIGHT);
    EXPECT_EQ(s[1].kind, Kind::Wheel);  // same frame: script order
    EXPECT_FLOAT_EQ(s[1].x, 0.5f);
    // The drag covers 60 pixels of y in 3 frames, 20 a frame, so the moves on frames 3, 4 and 5
    // are at 20, 40 and 60. Index 4 is skipped because the screenshot sits there.
    for (size_t i : {2u, 3u, 5u}) {
        EXPECT_EQ(s[i].kind, Kind::MouseMove);
        EXPECT_FLOAT_EQ(s[i].y, 20.f * static_cast<float>(s[i].frame - 2));
    }
    EXPECT_EQ(s[4].kind, Kind::Screenshot);  // frame 5 holds it and the last move, in script order
    EXPECT_EQ(s[5].frame, 5);
    EXPECT_EQ(s[6].kind, Kind::MouseUp);
    EXPECT_EQ(s[6].frame, 6);
    // The path ends before the spaces and the comment that follow it in the script.
    EXPECT_EQ(script->ScreenshotsAt(5), std::vector<std::string>{"/tmp/a.png"});
    EXPECT_EQ(script->lastFrame(), 6);

    // A swipe is the same line for a finger.
    auto swipe = SdlEventScript::Parse("1 swipe 3 0.2 0.8 0.4 0.4 2\n", error);
    ASSERT_TRUE(swipe) << error;
    const auto& t = swipe->steps();
    // Two move frames between the press on frame 1 and the lift on frame 4.
    ASSERT_EQ(t.size(), 4u);
    const Kind kinds[] = {Kind::FingerDown, Kind::FingerMove, Kind::FingerMove, Kind::FingerUp};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(t[i].kind, kinds[i]);
        EXPECT_EQ(t[i].frame, 1 + static_cast<int>(i));
        EXPECT_EQ(t[i].finger, 3);
    }
    // Halfway from 0.2 to 0.4; the second move then reaches the end point, where v is 0.4.
    EXPECT_FLOAT_EQ(t[1].x, 0.3f);
    EXPECT_FLOAT_EQ(t[2].y, 0.4f);
}

TEST(SdlEventScript, PushedEventsComeBackThroughSdlInOrderOnce) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    // Empties the queue, so that events left by the start-up or by an earlier test are not taken
    // for scripted ones.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    std::string error;
    auto script = SdlEventScript::Parse(
        "0 mousedown left 10 20\n"
        "0 fingerdown 4 0.25 0.75\n"
        "1 mousemove 15 22\n"
        "1 keyup Escape\n"
        "1 pinch 0.125\n"
        "9 quit\n",
        error);
    ASSERT_TRUE(script) << error;

    script->PushDue(0, nullptr);
    script->PushDue(0, nullptr);  // nothing twice
    std::vector<SDL_Event> got;
    SDL_Event e;
    // Other kinds of event are drained and dropped, so the counts cover just what the script
    // should have pushed.
    while (SDL_PollEvent(&e))
        if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_FINGERDOWN) got.push_back(e);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].button.x, 10);
    EXPECT_EQ(got[0].button.y, 20);
    EXPECT_EQ(got[1].tfinger.fingerId, 4);
    EXPECT_FLOAT_EQ(got[1].tfinger.y, 0.75f);

    // Frame 5 takes in the three steps of frame 1 but not the quit of frame 9. The loop below
    // would collect SDL_QUIT too, so a count of 3 shows that it was held back.
    script->PushDue(5, nullptr);  // a late frame pushes what was due before it
    got.clear();
    while (SDL_PollEvent(&e))
        if (e.type == SDL_MOUSEMOTION || e.type == SDL_KEYUP || e.type == SDL_MULTIGESTURE ||
            e.type == SDL_QUIT)
            got.push_back(e);
    ASSERT_EQ(got.size(), 3u);
    // The relative motion is measured from the scripted press: x went from 10 to 15.
    EXPECT_EQ(got[0].motion.xrel, 5);
    EXPECT_EQ(got[0].motion.state, SDL_BUTTON_LMASK);  // the scripted button is still held
    EXPECT_EQ(got[1].key.keysym.sym, SDLK_ESCAPE);
    EXPECT_FLOAT_EQ(got[2].mgesture.dDist, 0.125f);
    EXPECT_EQ(got[2].mgesture.numFingers, 2);

    // Text longer than one event holds arrives in pieces of whole characters.
    SDL_EventState(SDL_TEXTINPUT, SDL_ENABLE);
    // This is 52 bytes in UTF-8, more than the 32-byte text field of an SDL text event, so it has
    // to be split.
    const std::string typed = "Die Stücke fügen sich zusammen: 完成しました";
    // The three spaces after the text are trimmed, as the comparison with `typed` shows, while the
    // space inside the dropped path is kept.
    auto text = SdlEventScript::Parse("0 text " + typed + "   \n0 drop /tmp/a b.png\n", error);
    ASSERT_TRUE(text) << error;
    text->PushDue(0, nullptr);
    std::string joined;
    int pieces = 0;
    std::vector<std::string> dropped;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_TEXTINPUT) {
            std::string piece = e.text.text;
            // In UTF-8 every byte of a character after its first has the form 10xxxxxx, so a piece
            // starting with one would begin in the middle of a character.
            EXPECT_NE(static_cast<unsigned char>(piece.front()) & 0xC0, 0x80u) << "a character was cut";
            joined += piece;
            ++pieces;
        } else if (e.type == SDL_DROPFILE) {
            dropped.emplace_back(e.drop.file);
            // SDL hands the file name over to whoever takes the event, so it is freed here once
            // copied.
            SDL_free(e.drop.file);
        }
    }
    EXPECT_EQ(joined, typed);
    EXPECT_GT(pieces, 1);
    EXPECT_EQ(dropped, std::vector<std::string>{"/tmp/a b.png"});
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST(SdlEventScript, KeysCarryTheirModifiersAsSdlWouldAndATapIsUpOnTheNextFrame) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    std::string error;
    auto script = SdlEventScript::Parse(
        "0 keydown ctrl+Z\n"
        "1 keydown Shift\n"
        "1 key Tab\n"
        "3 keyup Shift\n"
        "3 keydown Ctrl++\n"
        "3 keydown Right\n",
        error);
    ASSERT_TRUE(script) << error;
    // Frames 0 to 3 are pushed in one call, so the modifiers must come from the script's own order
    // of steps and not from the time of pushing.
    script->PushDue(3, nullptr);
    std::vector<SDL_KeyboardEvent> got;
    SDL_Event e;
    while (SDL_PollEvent(&e))
        if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) got.push_back(e.key);
    // Shift carries its own bit when pressed and no longer when released, and Tab has it both ways
    // because Shift is held from frame 1 to 3. "Ctrl++" means Ctrl with the plus key. Its Ctrl
    // belongs to that key alone: Right, pressed on the same frame, has no modifier.
    const struct {
        Uint32 type;
        SDL_Keycode key;
        Uint16 mod;
    } want[] = {
        {SDL_KEYDOWN, SDLK_z, KMOD_LCTRL},    {SDL_KEYDOWN, SDLK_LSHIFT, KMOD_LSHIFT},
        {SDL_KEYDOWN, SDLK_TAB, KMOD_LSHIFT}, {SDL_KEYUP, SDLK_TAB, KMOD_LSHIFT},
        {SDL_KEYUP, SDLK_LSHIFT, KMOD_NONE},  {SDL_KEYDOWN, SDLK_PLUS, KMOD_LCTRL},
        {SDL_KEYDOWN, SDLK_RIGHT, KMOD_NONE},
    };
    // The sizes must agree before the loop, which indexes both lists by the same number.
    ASSERT_EQ(got.size(), std::size(want));
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].type, want[i].type) << i;
        EXPECT_EQ(got[i].keysym.sym, want[i].key) << i;
        EXPECT_EQ(got[i].keysym.mod, want[i].mod) << i;
    }
    // Tab goes down on frame 1 and is released by a step of its own on frame 2, ahead of the steps
    // for frame 3.
    EXPECT_EQ(script->steps()[3].frame, 2) << "the tap's release";
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

// A file that cannot be opened is reported by its path, with no line number, through the same
// error string as a parsing mistake.
TEST(SdlEventScript, LoadReportsTheFile) {
    std::string error;
    EXPECT_FALSE(SdlEventScript::Load("/nonexistent/script.txt", error));
    EXPECT_EQ(error, "cannot read /nonexistent/script.txt");
}
