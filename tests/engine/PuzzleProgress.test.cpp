// Stored progress: the format, the round trip, the reset, the locale and stored text that is broken.
#include <clocale>
#include <cmath>

#include "PuzzleTestKit.hpp"

using namespace tessaro;
using namespace tessaro::test;

namespace {

// All controllers of a test share one world and its store, so what one saves another can load, the
// way entries outlast a restart.
class PuzzleProgress : public PuzzleTest {
  protected:
    PrefStore& prefs() { return world().prefs(); }
    // A second copy of the same puzzle, as the next launch builds it.
    PuzzleController& NextLaunch(int cols, int rows) {
        // Static, so the count runs on across tests and no two launches get the same name.
        static int launch = 0;
        return MakePuzzle(cols, rows, true, false, "Launch" + std::to_string(++launch));
    }
};

// Switches the C library's numbers to a locale for one test, and back.
class NumericLocale {
  public:
    // A null name only asks for the current setting. The answer is copied into a string because
    // the buffer behind it may change with the next setlocale call, and it has to be taken before
    // the constructor body switches.
    explicit NumericLocale(const char* name) : previous_(std::setlocale(LC_NUMERIC, nullptr)) {
        ok_ = std::setlocale(LC_NUMERIC, name) != nullptr;
    }
    // Runs on any way out of the scope, GTEST_SKIP included, so the locale does not leak into
    // later tests.
    ~NumericLocale() { std::setlocale(LC_NUMERIC, previous_.c_str()); }
    bool ok() const { return ok_; }

  private:
    std::string previous_;
    bool ok_ = false;
};

}  // namespace

TEST_F(PuzzleProgress, SavedEntriesHaveTheStoredFormat) {
    PuzzleController& p = MakePuzzle(5, 1);
    p.randomizeRotation = true;
    // The positions follow the order of loosening, 2 before 1, while the home list goes by id. The
    // chosen numbers cover seven significant digits, an exponent (0.00001 becomes 1E-05) and a
    // negative fraction.
    Loosen(p, 2, {1.234568f, 0.00001f, 3});
    Loosen(p, 1, {-3.25f, 1.5f, -0.008f});
    T(p, 1).SetLocalRotation(AngleAxis(270, {0, 0, 1}));
    p.SaveProgress("Puzzle_Test");
    // Every entry ends with a separator, the last one too, which lets the loader tell a complete
    // text from a cut-off one. A record is id, x, y, z and the turn about z in degrees.
    EXPECT_EQ(prefs().GetString("Puzzle_Test"), "0|3|4|");
    EXPECT_EQ(prefs().GetString("Puzzle_Test_Positions"), "2/1.234568/1E-05/3/0|1/-3.25/1.5/-0.008/270|");

    // Without position saving only the home list is written.
    PuzzleController& q = NextLaunch(3, 1);
    q.enablePositionSaving = false;
    q.SaveProgress("Other");
    EXPECT_EQ(prefs().GetString("Other"), "0|1|2|");
    EXPECT_FALSE(prefs().HasKey("Other_Positions"));
}

TEST_F(PuzzleProgress, ProgressComesBackOnTheNextLaunch) {
    PuzzleController& p = MakePuzzle(3, 2);
    p.randomizeRotation = true;
    p.DecomposePuzzle();
    // The scatter glides; the wait lets the pieces arrive so that the saved positions are their
    // final ones.
    hw.StepSeconds(1.f);
    p.ReturnPiece(4, 0.f);
    T(p, 0).SetLocalRotation(AngleAxis(90, {0, 0, 1}));
    p.SaveProgress("Key");

    PuzzleController& q = NextLaunch(3, 2);
    // Has to be set before loading, since stored angles are dropped without it.
    q.randomizeRotation = true;
    q.LoadProgress("Key");
    EXPECT_EQ(q.GetMovedPieces(), p.GetMovedPieces());
    for (int id : p.GetMovedPieces()) {
        EXPECT_TRUE(Near(T(q, id).position(), T(p, id).position(), 1e-5f));
        EXPECT_NEAR(AngleBetween(T(q, id).rotation(), T(p, id).rotation()), 0.f, 0.01f);
    }
    EXPECT_TRUE(Near(T(q, 4).localPosition(), q.pieces[4].startPosition));
    EXPECT_EQ(Must(q.pieces[4].renderer.get()).sharedMaterial(), homeLook);
    EXPECT_TRUE(q.IsInvoking("TryToClampAllGroups"));
    for (const LogEntry& e : hw.logEntries()) EXPECT_NE(e.level, LogLevel::Warning) << e.text;
}

TEST_F(PuzzleProgress, StoredAnglesAreIgnoredWithoutRotation) {
    prefs().SetString("Key", "1|");
    prefs().SetString("Key_Positions", "0/-4/2/0/90|");
    PuzzleController& p = NextLaunch(2, 1);
    p.LoadProgress("Key");
    EXPECT_TRUE(Near(T(p, 0).position(), {-4, 2, 0}));
    EXPECT_TRUE(Equal(T(p, 0).rotation(), Quat(1, 0, 0, 0)));
    PuzzleController& q = NextLaunch(2, 1);
    q.randomizeRotation = true;
    q.LoadProgress("Key");
    EXPECT_NEAR(T(q, 0).eulerAngles().z, 90.f, 1e-3f);
}

TEST_F(PuzzleProgress, ACompletePuzzleIsCompleteAgainAndAMissingEntryRestoresNothing) {
    PuzzleController& p = MakePuzzle(2, 2);
    p.SaveProgress("Done");
    EXPECT_EQ(prefs().GetString("Done"), "0|1|2|3|");
    EXPECT_EQ(prefs().GetString("Done_Positions"), "");
    PuzzleController& q = NextLaunch(2, 2);
    q.LoadProgress("Done");
    EXPECT_TRUE(q.IsAssembled());

    q.LoadProgress("Never");
    EXPECT_TRUE(hw.LogContains(LogLevel::Info, "No saved data found for: <i>Never</i>"));
}

TEST_F(PuzzleProgress, ResetClearsTheEntriesAndPutsEveryPieceBackInPlace) {
    PuzzleController& p = MakePuzzle(3, 1);
    // A puzzle away from the origin keeps world and local positions apart, so pieces restored in
    // the wrong space would show.
    p.transform().SetPosition({7, -2, 0});
    Loosen(p, 0, {-5, 3, 0});
    Loosen(p, 1, {-4, 3, 0});
    Loosen(p, 2, {-9, 3, 0});
    // Pieces 0 and 1 lie one unit apart, as in the picture, and join; piece 2 stays alone. The
    // reset thus meets a group, a turned piece, a running glide and a held group together.
    p.TryToClampAllGroups();
    SceneObject& group = Holder(p, 0);
    ASSERT_NE(group.GetComponent<PuzzlePieceGroup>(), nullptr);
    T(p, 2).SetLocalRotation(AngleAxis(40, {0, 0, 1}));
    p.MovePiece(2, {0, 0, 0}, false, 0.5f);  // a glide still running
    p.SaveProgress("Key");
    hw.Step();
    p.ProcessPuzzle(Centre(p, 0), true, 0.f);  // and the group held

    p.ResetProgress("Key");
    // Letting go comes with the reset, as the held group is about to be destroyed. A glide left
    // running would pull piece 2 off its place again.
    EXPECT_EQ(p.GetCurrentPiece(), nullptr);
    EXPECT_EQ(prefs().GetString("Key"), "");
    EXPECT_FALSE(prefs().HasKey("Key_Positions"));
    EXPECT_TRUE(p.IsAssembled());
    EXPECT_EQ(p.runningRoutineCount(), 0);
    EXPECT_TRUE(group.destroyRequested()) << "no group outlives its members";
    for (int id = 0; id < 3; ++id) {
        EXPECT_EQ(T(p, id).parent(), &p.transform());
        EXPECT_TRUE(
            Near(T(p, id).position(), Vec3(7, -2, 0) + p.pieces[static_cast<size_t>(id)].startPosition));
        EXPECT_TRUE(Equal(T(p, id).localRotation(), Quat(1, 0, 0, 0)));
    }
    // The game scatters anew; the group held before the reset is no longer held.
    p.DecomposePuzzle();
    EXPECT_EQ(p.ProcessPuzzle({0, 0, 0}, false, 0.f), PuzzleState::None);
    EXPECT_EQ(p.GetCurrentPiece(), nullptr);

    // After a reset (or a restart) nothing is restored and the caller scatters anew.
    PuzzleController& q = NextLaunch(3, 1);
    q.LoadProgress("Key");
    EXPECT_TRUE(q.IsAssembled());
    EXPECT_FALSE(q.IsInvoking("TryToClampAllGroups"));
}

// Positions written under one locale come back under any other: the decimal point or comma is
// read whatever the locale is now, and group separators, which the game never writes, are refused.
TEST_F(PuzzleProgress, StoredPositionsComeBackUnderAnyLocale) {
    const struct {
        const char* name;
        const char* written;
    } locales[] = {{"C", "1/10.87458/1234.5/-0.008/0|2/-3.25/1E-05/0/0|"},
                   {"de_DE.UTF-8", "1/10,87458/1234,5/-0,008/0|2/-3,25/1E-05/0/0|"}};
    for (const auto& writer : locales) {
        for (const auto& reader : locales) {
            SCOPED_TRACE(std::string(writer.name) + " read under " + reader.name);
            {
                NumericLocale locale(writer.name);
                // GTEST_SKIP returns from the whole test, so past this loop both locales are known
                // to be installed and the later loop need not ask.
                if (!locale.ok())
                    GTEST_SKIP() << writer.name << " is not installed (scripts/install-deps.sh)";
                PuzzleController& p = NextLaunch(3, 1);
                Loosen(p, 1, {10.87458f, 1234.5f, -0.008f});
                Loosen(p, 2, {-3.25f, 0.00001f, 0});
                p.SaveProgress("Key");
                EXPECT_EQ(prefs().GetString("Key_Positions"), writer.written);
                // Earlier launches stay in the world, so each is switched off before the next one.
                p.sceneObject().SetActive(false);
            }
            NumericLocale locale(reader.name);
            PuzzleController& q = NextLaunch(3, 1);
            q.LoadProgress("Key");
            EXPECT_EQ(q.GetMovedPieces(), (std::vector<int>{1, 2}));
            EXPECT_TRUE(Near(T(q, 1).position(), {10.87458f, 1234.5f, -0.008f}));
            EXPECT_TRUE(Near(T(q, 2).position(), {-3.25f, 0.00001f, 0}));
            q.sceneObject().SetActive(false);
        }
    }
    for (const auto& reader : locales) {
        NumericLocale locale(reader.name);
        // Dropping the separators would turn the first two into -1234.5, and reading up to the
        // first odd character would give -1.234 or -1; all are plausible positions and wrong, so
        // the record is refused whole.
        for (const char* grouped : {"1/-1.234,5/2/0/0|", "1/-1,234.5/2/0/0|", "1/1.234.567/2/0/0|"}) {
            SCOPED_TRACE(std::string(grouped) + " under " + reader.name);
            world().log.ClearCaptured();
            prefs().SetString("Key", "0|2|");
            prefs().SetString("Key_Positions", grouped);
            PuzzleController& q = NextLaunch(3, 1);
            q.LoadProgress("Key");
            EXPECT_TRUE(hw.LogContains(LogLevel::Warning, "not a number"));
            EXPECT_EQ(q.GetMovedPieces(), (std::vector<int>{1})) << "the unreadable piece is loose";
            q.sceneObject().SetActive(false);
        }
    }
}

// An unreadable record, or none at all, never counts its piece home: the piece is loose and goes
// back to the heap, and the readable ones are restored.
TEST_F(PuzzleProgress, BrokenStoredTextIsSkippedWithAWarningAndItsPiecesScattered) {
    struct Case {
        const char* what;
        const char* home;
        const char* positions;
        std::vector<int> moved;  // loose afterwards, in the moved list's order
        const char* warning;     // part of the warning, besides the key; nullptr: none
    };
    // Readable records come first in the moved list, then the lost pieces by id. With home
    // "0|x|2|" pieces 0 and 2 stay, 3 is restored from its record and 1, named nowhere, is added:
    // {3, 1}. In "0|1" the last part has no closing separator and might be the start of a longer
    // number, so piece 1 counts as loose too.
    const Case cases[] = {
        {"a home part that is no number", "0|x|2|", "3/-4/1/0/0|", {3, 1}, "not a piece number"},
        {"an empty home part", "0||2|", "3/-4/1/0/0|", {3, 1}, "not a piece number"},
        {"a home id outside the pieces", "0|99|-1|", "3/-4/1/0/0|", {3, 1, 2}, "no such piece"},
        {"a home id twice", "0|0|", "3/-4/1/0/0|", {3, 1, 2}, "listed twice"},
        {"a cut-off home list", "0|1", "3/-4/1/0/0|", {3, 1, 2}, "incomplete"},
        {"a position that is no number", "0|", "1/abc/1/0/0|3/-4/1/0/0|", {3, 1, 2}, "not a number"},
        {"a record with too few fields", "0|", "1/-4/1|3/-4/1/0/0|", {3, 1, 2}, "too few fields"},
        {"an empty record", "0|", "|3/-4/1/0/0|", {3, 1, 2}, "too few fields"},
        {"a record id outside the pieces", "0|", "7/-4/1/0/0|3/-4/1/0/0|", {3, 1, 2}, "no such piece"},
        {"a record for a piece already home", "0|", "0/-4/1/0/0|3/-4/1/0/0|", {3, 1, 2}, "listed twice"},
        {"a record twice", "0|", "3/-4/1/0/0|3/-6/1/0/0|", {3, 1, 2}, "listed twice"},
        {"not-a-number coordinates", "0|", "1/nan/1/0/0|2/1/inf/0/0|3/-4/1/0/0|", {3, 1, 2}, "not a number"},
        {"a coordinate beyond the float range", "0|", "1/1E+39/1/0/0|3/-4/1/0/0|", {3, 1, 2}, "not a number"},
        {"a coordinate beyond the table",
         "0|",
         "1/1E+30/1/0/0|2/1/3.4E+38/0/0|3/-4/1/0/0|",
         {3, 1, 2},
         "beyond the table"},
        {"a cut-off record", "0|", "3/-4/1/0/0|2/-5/", {3, 1, 2}, "incomplete"},
        {"an empty positions entry", "0|", "", {1, 2, 3}, nullptr},
    };
    // 1E+39 exceeds a float's largest value, about 3.4E+38, and fails as a number; 1E+30 fits in a
    // float and needs the separate limit of the table.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world().log.ClearCaptured();
        prefs().SetString("Broken", c.home);
        prefs().SetString("Broken_Positions", c.positions);
        PuzzleController& p = NextLaunch(2, 2);
        p.LoadProgress("Broken");
        hw.StepSeconds(1.f);
        EXPECT_EQ(p.GetMovedPieces(), c.moved);
        EXPECT_FALSE(p.IsAssembled());
        if (c.warning) {
            // One entry has to meet all three conditions. The opening quote and the key's start
            // match both the home key and the positions key, so the warning may name either.
            bool warned = false;
            for (const LogEntry& e : hw.logEntries())
                warned |= e.level == LogLevel::Warning && e.text.find("\"Broken") != std::string::npos &&
                          e.text.find(c.warning) != std::string::npos;
            EXPECT_TRUE(warned);
        }
        for (int id = 0; id < 4; ++id) {
            // Checked apart because a nan position could pass the test below for lying away from
            // home: comparing it gives false.
            const Vec3 at = T(p, id).position();
            EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z));
        }
        // The lost pieces lie in the heap, away from their places.
        for (int id : c.moved) {
            const Vec3 home = p.pieces[static_cast<size_t>(id)].startPosition;
            EXPECT_FALSE(Near(T(p, id).localPosition(), home, 0.01f)) << id;
        }
        // Piece 3 has a readable record in these cases and must lie exactly there, not in the
        // heap. For the doubled record this also shows that the first one, x = -4, wins over the
        // second, x = -6.
        if (!c.moved.empty() && c.moved.front() == 3) {
            EXPECT_TRUE(Near(T(p, 3).position(), {-4, 1, 0}));
        }
        p.sceneObject().SetActive(false);
    }

    // A positions entry of another type reads as empty: every piece not listed home is loose.
    prefs().SetString("Broken", "0|");
    prefs().SetInt("Broken_Positions", 5);
    PuzzleController& p = NextLaunch(2, 2);
    p.LoadProgress("Broken");
    EXPECT_EQ(p.GetMovedPieces(), (std::vector<int>{1, 2, 3}));
}
