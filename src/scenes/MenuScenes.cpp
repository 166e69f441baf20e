// The main menu (with its settings, missions and exit panels and the first-run tutorial) and the
// puzzle selection screen.
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "frontend/MainMenu.hpp"
#include "frontend/PuzzleSelection.hpp"
#include "frontend/SimpleDialog.hpp"
#include "platform/Camera.hpp"
#include "platform/audio/AudioPlayer.hpp"
#include "scenes/BuildList.hpp"
#include "scenes/GameAssets.hpp"
#include "scenes/GridLayout.hpp"
#include "scenes/PlayComponents.hpp"
#include "scenes/SizeChooser.hpp"
#include "scenes/Templates.hpp"
#include "scenes/TutorialAnimation.hpp"
#include "scenes/UiKit.hpp"

namespace tessaro::scenes {

using namespace ui;

namespace {

// Only the presence of this key counts, not its value: the main menu shows the tutorial on its own
// as long as the store has no such entry. Changing the string would show the tutorial once more to
// players who have already had it.
constexpr const char* kTutorialSeenKey = "TutorialSeen";

// Shared by the camera of both scenes and the selection's title band. The band has to match the
// camera's colour exactly, or its edge would show above the cards that slide beneath it.
constexpr ColorRGBA kSelectionBackground{0.05f, 0.09f, 0.13f, 1.f};
// The selection screen's title band, in canvas units from the top.
constexpr float kTitleBand = 170.f;

void MakeCamera(World& world) {
    SceneObject& cam = world.CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.transform().SetPosition({0.f, 0.f, -10.f});
    cam.AddComponent<Camera>().backgroundColor = kSelectionBackground;
}

// Replays the tutorial from the settings, and remembers that it was seen.
class TutorialControl : public Component {
  public:
    Ref<SimpleDialog> dialog;
    // Filled in late, once the settings dialog has been built, so Replay checks it for null.
    Ref<SceneObject> settingsPanel;

    // Hides the settings first so that they do not stay open over the tutorial, then takes one of
    // two ways. A root that was inactive only needs switching on. A root that is still active will
    // not start again, so its background and its Next button are switched back on by hand and page
    // 0 is asked for.
    void Replay() {
        SimpleDialog* d = dialog.get();
        if (!d) return;
        if (SceneObject* s = settingsPanel.get()) s->SetActive(false);
        SceneObject& o = d->sceneObject();
        if (!o.activeSelf()) {
            o.SetActive(true);  // its first start shows message 0
            return;
        }
        if (SceneObject* bg = d->backgroundPanel.get()) bg->SetActive(true);
        if (Button* next = d->nextButton.get()) next->sceneObject().SetActive(true);
        d->GoToMessage(0);
    }

  protected:
    // Polled each frame, but the HasKey test lets the write and the flush happen only once. The
    // mark is set as soon as the dialog is visible, not when its last page is reached, so leaving
    // the game halfway through still counts as seen.
    void Update() override {
        SimpleDialog* d = dialog.get();
        if (d && d->sceneObject().activeInHierarchy() && !world().prefs().HasKey(kTutorialSeenKey)) {
            world().prefs().SetInt(kTutorialSeenKey, 1);
            world().prefs().Flush();
        }
    }
};

// Builds one line of the missions list. The count is capped at the goal: with 12 solved of 10 the
// line ends in "(10 / 10)" and starts with "[done]", with 3 it ends in "(3 / 10)" and starts with
// the empty box. A line longer than 159 characters is cut by snprintf, not overrun.
std::string MissionLine(const char* what, int have, int need) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "%s  %s  (%d / %d)", have >= need ? "[done]" : "[    ]", what,
                  std::min(have, need), need);
    return buf;
}

// Lights the dot of the tutorial's page.
class TutorialDots : public Component {
  public:
    Ref<SimpleDialog> dialog;
    // The index of a dot is the number of its page, so the dots must be added in page order.
    std::vector<Ref<Image>> dots;

  protected:
    // Compares the dialog's current page with each dot's index on every frame, so no page change
    // has to be reported here. When the current page matches no dot, all of them are dim.
    void Update() override {
        const SimpleDialog* d = dialog.get();
        if (!d) return;
        for (size_t i = 0; i < dots.size(); ++i)
            if (Image* dot = dots[i].get())
                dot->color = static_cast<int>(i) == d->currentMessage ? palette::kAccent
                                                                      : ColorRGBA{0.75f, 0.82f, 0.88f, 0.35f};
    }
};

// The tutorial: one gesture a page, played out in a loop on a small table above a line of text,
// on an opaque panel low on the screen.
SceneObject& BuildTutorial(Transform& canvas, std::shared_ptr<Texture> picture) {
    // The root is returned still active; the caller decides whether the tutorial shows at once or
    // waits for a replay. The shade and the window are separate children because the dialog is
    // given each of them on its own.
    SceneObject& root = MakeFill(canvas, "Tutorial");
    auto& dialog = root.AddComponent<SimpleDialog>();
    Image& shade = MakeShade(root.transform(), "Background", {0.f, 0.f, 0.f, 0.45f});
    Image& window =
        MakePanel(root.transform(), "Window", {{0.5f, 0.f}, {0.f, 50.f}, {720.f, 400.f}, {0.5f, 0.f}},
                  {0.07f, 0.13f, 0.19f, 1.f}, 28);
    Transform& w = window.sceneObject().transform();
    // Hangs from the window's top edge: 16 units down and 236 high, it ends 252 units down and
    // leaves 148 of the window's 400 for the text, the dots and the two buttons.
    SceneObject& stage =
        MakeElement(w, "Animation", {{0.5f, 1.f}, {0.f, -16.f}, {688.f, 236.f}, {0.5f, 1.f}});
    auto& anim = stage.AddComponent<TutorialAnimation>();
    anim.picture = std::move(picture);
    anim.fingertip = DiscSprite(96);
    anim.hintIcon = IconSprite(Icon::Hint);
    Label& text =
        MakeLabel(w, "Text", "", {{0.5f, 0.f}, {0.f, 116.f}, {680.f, 56.f}}, 24, TextAnchor::MiddleCenter);
    Button& next =
        MakeButton(w, "Next", "Next", {{1.f, 0.f}, {-110.f, 46.f}, {180.f, 64.f}}, palette::kGood, 26);
    Button& skip =
        MakeButton(w, "Skip", "Skip", {{0.f, 0.f}, {110.f, 46.f}, {180.f, 64.f}}, palette::kPanelLight, 26);
    next.onClick.AddListener(dialog, &SimpleDialog::NextMessage);
    skip.onClick.AddListener(dialog, &SimpleDialog::SkipDialog);
    dialog.messageWindow = &window.sceneObject();
    dialog.messageText = &text;
    dialog.backgroundPanel = &shade.sceneObject();
    dialog.nextButton = &next;
    // One row here makes one page: its line and gesture become a dialog message, and the row count
    // sets the number of dots. The order of the rows is the order of the pages, and each line has
    // to fit the 680 by 56 text label.
    const std::pair<TutorialGesture, const char*> pages[] = {
        {TutorialGesture::Assemble, "Put the picture back together, piece by piece."},
        {TutorialGesture::Drag, "Drag a piece near its place and let go: it glides home."},
        {TutorialGesture::Join, "Pieces that fit join, and move as one."},
        {TutorialGesture::Turn, "Turned pieces: twist with two fingers, or press Q and E."},
        {TutorialGesture::Look, "Drag the table to look around; pinch or scroll to zoom."},
        {TutorialGesture::Hint, "Stuck? The hint button sends a piece home."},
    };
    // Page dots between the buttons.
    const float dotStep = 22.f;
    std::vector<Image*> dots;
    for (size_t i = 0; i < std::size(pages); ++i) {
        // Centres the row of dots on the window whatever the number of pages. With six pages the
        // middle index is 2.5, so the first dot lies at (0 - 2.5) * 22 = -55 and the last at +55;
        // dots 12 wide leave gaps of 10.
        const float x = (static_cast<float>(i) - static_cast<float>(std::size(pages) - 1) * 0.5f) * dotStep;
        Image& dot =
            MakeIcon(w, "Dot" + std::to_string(i), Icon::Check, {{0.5f, 0.f}, {x, 46.f}, {12.f, 12.f}});
        // The check icon is only a way to get an image of the right size; a plain disc replaces
        // it, and TutorialDots sets its colour.
        dot.sprite = DiscSprite(24);
        dot.raycastTarget = false;
        dots.push_back(&dot);
    }
    auto& pager = root.AddComponent<TutorialDots>();
    pager.dialog = &dialog;
    for (Image* d : dots) pager.dots.push_back(d);
    // Binds the gesture to the message's start action, so the animation changes when the page
    // does. The number is fixed at binding time, which lets one Show method serve all the pages.
    for (const auto& [gesture, line] : pages) {
        SimpleDialog::DialogMessage m;
        m.text = line;
        m.startAction.AddListener(anim, &TutorialAnimation::Show, static_cast<int>(gesture));
        dialog.messages.push_back(std::move(m));
    }
    return root;
}

}  // namespace

// Builds the menu in slices: each co_yield hands back the share done so far, so that the caller
// can draw a frame in between. The MainMenu component is made before the buttons, since their
// listeners bind to it, and the panels are handed to it as each is finished. The reference to the
// world must stay valid until the routine has run to its end.
SceneBuildRoutine BuildMainMenu(World& world) {
    GameAssets& assets = GameAssets::Of(world);
    MakeCamera(world);
    EnsureAds(world);
    SceneObject& canvas = MakeCanvas(world, "MenuCanvas");
    Transform& c = canvas.transform();

    // Stays null when the catalogue is empty, or when neither the full picture nor the preview can
    // be had.
    std::shared_ptr<Texture> tutorialPicture;  // the tutorial's pieces are cut from it
    // The first catalogue picture behind the menu, darkened: the full picture, read over the
    // loading frames and cut to the screen's proportions (the card preview when it cannot be read).
    if (const CatalogueEntry* first = assets.entry(0)) {
        // Each Step gets a budget of 8 milliseconds, then the routine yields, so a large picture
        // does not hold up the loading screen in one long stall. Progress is scaled by 0.3 to run
        // into the fixed 0.3 yielded below; a load half done reports 0.15.
        std::shared_ptr<PictureRequest> load = assets.PictureLoad(first->picture);
        while (!load->Step(std::chrono::milliseconds(8))) co_yield 0.3f * load->progress();
        std::shared_ptr<Sprite> backdrop;
        if (std::shared_ptr<Texture> picture = assets.Picture(first->picture)) {
            tutorialPicture = picture;
            backdrop = Sprite::Create(
                picture,
                {0.f, 0.f, static_cast<float>(picture->width()), static_cast<float>(picture->height())},
                {0.5f, 0.5f});
        } else {
            backdrop = assets.Preview(0);
        }
        // When the full picture could not be read, the tutorial cuts its pieces from the texture
        // of the same preview that stands in as the backdrop.
        if (!tutorialPicture && backdrop) tutorialPicture = backdrop->texture;
        if (backdrop) {
            SceneObject& bg = MakeFill(c, "Backdrop");
            auto& img = bg.AddComponent<Image>();
            img.sprite = backdrop;
            img.coverAspect = true;
            img.color = {0.35f, 0.4f, 0.45f, 1.f};
            img.raycastTarget = false;
        }
    }
    co_yield 0.3f;

    auto& menu = canvas.AddComponent<MainMenu>();
    menu.musicMain = assets.Music("menu");
    menu.soundClick = assets.Sound("click");

    Image& logo = MakeIcon(c, "Logo", Icon::Picture, {{0.5f, 1.f}, {0.f, -135.f}, {460.f, 230.f}});
    // Without a logo among the assets the picture icon made above stays in its place.
    if (auto sprite = assets.Logo()) logo.sprite = sprite;

    // The stack sits high enough that Exit keeps clear of the advertising banner along the foot
    // of the screen (about 50 px) at either orientation.
    const float bw = 400.f, bh = 74.f, top = 92.f, step = 84.f;
    // The two arrays and the listeners below go by the same index, as do the special cases for
    // colour and text size (0 is Play, 4 is Exit), so a new entry must be added to all of them.
    // The centres lie at 92, 8, -76, -160 and -244; with a height of 74 and a step of 84 there are
    // 10 units between buttons.
    const char* names[] = {"Play", "Create", "Missions", "Settings", "Exit"};
    const char* texts[] = {"Play", "Create your own", "Missions", "Settings", "Exit"};
    Button* buttons[5];
    for (int i = 0; i < 5; ++i)
        buttons[i] = &MakeButton(c, names[i], texts[i],
                                 {{0.5f, 0.5f}, {0.f, top - step * static_cast<float>(i)}, {bw, bh}},
                                 i == 0   ? palette::kGood
                                 : i == 4 ? palette::kPanelLight
                                          : palette::kButton,
                                 i == 0 ? 34 : 28);
    buttons[0]->onClick.AddListener(menu, &MainMenu::LoadLevel, kSelectionScene);
    buttons[1]->onClick.AddListener(menu, &MainMenu::LoadLevel, kCreateScene);
    buttons[2]->onClick.AddListener(menu, &MainMenu::SetMissions);
    buttons[3]->onClick.AddListener(menu, &MainMenu::ShowSettingPanel);
    buttons[4]->onClick.AddListener(menu, &MainMenu::ShowExitPanel);

    // The rewarded video and the rating link at the top left, each named under its icon; more
    // links in the settings.
    MakeIconButton(c, "Video", Icon::Play, {{0.f, 1.f}, {78.f, -64.f}, {88.f, 88.f}}, palette::kAccent)
        .onClick.AddListener(menu, &MainMenu::WatchVideo);
    MakeIconButton(c, "RateUs", Icon::Star, {{0.f, 1.f}, {224.f, -64.f}, {88.f, 88.f}}, palette::kAccent)
        .onClick.AddListener(menu, &MainMenu::RateUs);
    // The x given must be that of the icon button above, as nothing else ties the two together.
    // The pill takes no raycasts, so it does not catch taps meant for what lies under it.
    auto caption = [&](const char* name, const char* text, float x) {
        Image& pill = MakePanel(c, name, {{0.f, 1.f}, {x, -128.f}, {140.f, 30.f}}, palette::kPanel, 12);
        pill.raycastTarget = false;
        MakeLabel(pill.sceneObject().transform(), "Text", text, {{0.5f, 0.5f}, {0.f, 0.f}, {138.f, 28.f}}, 16,
                  TextAnchor::MiddleCenter, palette::kText, true);
    };
    caption("VideoLabel", "Watch video", 78.f);
    caption("RateUsLabel", "Rate us", 224.f);

    Toggle& music = MakeIconToggle(c, "Music", Icon::Music, {{1.f, 1.f}, {-170.f, -64.f}, {88.f, 88.f}});
    Toggle& sound = MakeIconToggle(c, "Sound", Icon::Sound, {{1.f, 1.f}, {-64.f, -64.f}, {88.f, 88.f}});
    music.onValueChanged.AddListener(menu, &MainMenu::SetMusicActive);
    sound.onValueChanged.AddListener(menu, &MainMenu::SetSoundActive);
    // The menu is given only the corner toggles; the switches in the settings follow these through
    // MirrorToggle.
    menu.musicToggleUI = &music;
    menu.soundToggleUI = &sound;
    co_yield 0.6f;

    // Tutorial: shown on the first run, replayed from the settings.
    SceneObject& tutorial = BuildTutorial(c, tutorialPicture);
    // On later runs the tutorial is built but left inactive, so its first activation comes from
    // Replay.
    tutorial.SetActive(!world.prefs().HasKey(kTutorialSeenKey));
    // Sits on the canvas and not on the tutorial, so hiding the tutorial does not switch off the
    // component that has to bring it back.
    auto& tutorialControl = canvas.AddComponent<TutorialControl>();
    tutorialControl.dialog = tutorial.GetComponent<SimpleDialog>();

    // Settings.
    SceneObject* settingsRoot = nullptr;
    // MakeDialog returns the transform that the contents go into and gives the dialog's root
    // through settingsRoot. The root is what gets shown and hidden, so that is what the menu and
    // the tutorial control receive.
    Transform& sp =
        MakeDialog(c, "SettingPanel", "Settings", {560.f, 560.f}, settingsRoot, {.closeButton = true});
    Toggle& music2 = MakeTextToggle(sp, "MusicSwitch", "Music", {{0.5f, 1.f}, {0.f, -150.f}, {360.f, 64.f}});
    Toggle& sound2 = MakeTextToggle(sp, "SoundSwitch", "Sounds", {{0.5f, 1.f}, {0.f, -230.f}, {360.f, 64.f}});
    music2.onValueChanged.AddListener(menu, &MainMenu::SetMusicActive);
    sound2.onValueChanged.AddListener(menu, &MainMenu::SetSoundActive);
    // The settings' switches show what the corner toggles show (the menu keeps those right, the
    // stored state at start included); a click on either reaches the menu, which sets both.
    music2.sceneObject().AddComponent<MirrorToggle>().source = &music;
    sound2.sceneObject().AddComponent<MirrorToggle>().source = &sound;
    MakeButton(sp, "Tutorial", "Show the tutorial", {{0.5f, 1.f}, {0.f, -330.f}, {380.f, 76.f}})
        .onClick.AddListener(tutorialControl, &TutorialControl::Replay);
    MakeButton(sp, "Privacy", "Privacy policy", {{0.5f, 1.f}, {-100.f, -420.f}, {190.f, 76.f}},
               palette::kButton, 24)
        .onClick.AddListener(menu, &MainMenu::PrivacyPolicy);
    MakeButton(sp, "MoreGames", "More games", {{0.5f, 1.f}, {100.f, -420.f}, {190.f, 76.f}}, palette::kButton,
               24)
        .onClick.AddListener(menu, &MainMenu::MoreGames);
    menu.SettingPanel = settingsRoot;
    tutorialControl.settingsPanel = settingsRoot;

    // Missions: challenges with the player's progress, and the best times.
    SceneObject* missionsRoot = nullptr;
    Transform& mp =
        MakeDialog(c, "MissionPanel", "Missions", {700.f, 660.f}, missionsRoot, {.closeButton = true});
    PrefStore& prefs = world.prefs();
    // Counts pictures, not games: a picture solved at three sizes adds one. It feeds only the last
    // mission; the others read counters from the store. The texts are put together once, while the
    // scene is built, so new results appear when the menu is next built.
    int distinct = 0;
    std::string best;
    for (int i = 0; i < assets.puzzleCount(); ++i) {
        const CatalogueEntry* e = assets.entry(i);
        // A picture solved at any of its sizes counts; its best time is the one its card shows.
        const CardMarks marks =
            MakeCardMarks(prefs, *e, SizeChoices(assets.PictureAspect(e->picture), OwnSize(*e)));
        if (marks.solved) ++distinct;
        if (marks.best) {
            best += e->title + "  " + PlayerRecords::FormatDuration(*marks.best);
            // The size is named only when the best time was made at another size than the
            // picture's own, so a line without a piece count refers to the catalogue's size.
            if (!(marks.bestSize == OwnSize(*e)))
                best += "  (" + std::to_string(marks.bestSize.pieces()) + " pieces)";
            best += "\n";
        }
    }
    // The mission for 100 pieces turns the largest size solved into 0 or 1, since its goal is a
    // single puzzle: a largest of 150 gives "(1 / 1)", 64 gives "(0 / 1)". The last goal is at
    // least 1, because with an empty catalogue 0 of 0 would count as done.
    std::string missions =
        MissionLine("Solve your first puzzle", prefs.GetInt(PlayerRecords::kSolvedKey), 1) + "\n" +
        MissionLine("Solve 10 puzzles", prefs.GetInt(PlayerRecords::kSolvedKey), 10) + "\n" +
        MissionLine("Solve a puzzle of 100 pieces", prefs.GetInt(PlayerRecords::kLargestKey) >= 100 ? 1 : 0,
                    1) +
        "\n" + MissionLine("Beat the clock", prefs.GetInt(PlayerRecords::kTimedKey), 1) + "\n" +
        MissionLine("Solve every puzzle", distinct, std::max(1, assets.puzzleCount()));
    MakeLabel(mp, "List", missions, {{0.5f, 1.f}, {0.f, -250.f}, {620.f, 260.f}}, 26, TextAnchor::UpperLeft);
    // A line for each puzzle of the catalogue fits below the title.
    MakeLabel(mp, "BestTitle", "Best times", {{0.5f, 0.f}, {0.f, 262.f}, {620.f, 40.f}}, 28,
              TextAnchor::MiddleLeft, palette::kAccent, true);
    MakeLabel(mp, "Best", best.empty() ? "No puzzle solved yet." : best,
              {{0.5f, 0.f}, {0.f, 126.f}, {620.f, 232.f}}, 17, TextAnchor::UpperLeft, palette::kMuted);
    menu.missionPanel = missionsRoot;

    // Exit.
    SceneObject* exitRoot = nullptr;
    Transform& ep =
        MakeDialog(c, "ExitPanel", "Leave Tessaro?", {560.f, 320.f}, exitRoot, {.closeButton = true});
    MakeButton(ep, "Yes", "Quit", {{0.5f, 0.f}, {-120.f, 70.f}, {200.f, 76.f}}, palette::kDanger)
        .onClick.AddListener(menu, &MainMenu::GameExit);
    // Stay closes the dialog through the ClosePanel on its root. The pointer is used without a
    // test, so MakeDialog has to have put that component there.
    auto* exitCloser = exitRoot->GetComponent<ClosePanel>();
    MakeButton(ep, "No", "Stay", {{0.5f, 0.f}, {120.f, 70.f}, {200.f, 76.f}}, palette::kGood)
        .onClick.AddListener(*exitCloser, &ClosePanel::Close);
    menu.ExitPanel = exitRoot;

    Image& noVideo =
        MakePanel(c, "NoVideoPanel", {{0.5f, 0.f}, {0.f, 240.f}, {620.f, 90.f}}, palette::kPanel, 30);
    MakeLabel(noVideo.sceneObject().transform(), "Text", "No video available right now. Try again soon.",
              {{0.5f, 0.5f}, {0.f, 0.f}, {600.f, 80.f}}, 26);
    // A notice only: it takes no raycasts, and it stays hidden until the menu, which gets it
    // below, shows it.
    noVideo.raycastTarget = false;
    noVideo.sceneObject().SetActive(false);
    menu.NoVideoPanel = &noVideo.sceneObject();
    co_return;
}

// Builds the cards first, then the title band and the size dialog. The card buttons bind to the
// chooser before its panel, title and slots exist, so these must all be set before the routine
// ends and the screen can be used.
SceneBuildRoutine BuildSelection(World& world) {
    GameAssets& assets = GameAssets::Of(world);
    MakeCamera(world);
    EnsureAds(world);
    SceneObject& canvas = MakeCanvas(world, "SelectionCanvas");
    Transform& c = canvas.transform();
    auto& selection = canvas.AddComponent<PuzzleSelection>();
    auto& menu = canvas.AddComponent<MainMenu>();  // the way back, and the banner
    menu.musicMain = assets.Music("menu");

    // Cards in a grid that fills the screen below the title and above the advertising banner
    // (50 points along the foot): larger cards in fewer columns on a phone held upright.
    const int count = assets.puzzleCount();
    const float cardW = 240.f, cardH = 210.f;
    SceneObject& grid = MakeFill(c, "Cards");
    auto* gridRect = grid.GetComponent<RectTransform>();
    // The anchors stretch over the whole canvas, so sizeDelta is a difference from the canvas's
    // size. On a canvas of 1280 by 720 the grid is 1240 wide and 550 high; the pivot at its top
    // and the offset of -170 put it from just below the title band down to the foot.
    gridRect->anchorMin = {0.f, 0.f};
    gridRect->anchorMax = {1.f, 1.f};
    gridRect->pivot = {0.5f, 1.f};
    gridRect->sizeDelta = {-40.f, -kTitleBand};
    gridRect->anchoredPosition = {0.f, -kTitleBand};
    auto& layout = grid.AddComponent<GridLayout>();
    layout.cellSize = {cardW, cardH};
    // Ten points more than the banner's 50, so the last row does not touch it.
    layout.footClearancePoints = 60.f;
    auto& chooser = canvas.AddComponent<SizeChooser>();
    chooser.selection = &selection;
    chooser.cards = &layout;
    for (int i = 0; i < count; ++i) {
        const CatalogueEntry* e = assets.entry(i);
        // All the cards are made at the same spot; GridLayout puts them into rows and columns.
        Button& card =
            MakeButton(grid.transform(), "Puzzle" + std::to_string(i), "",
                       {{0.5f, 1.f}, {0.f, 0.f}, {cardW, cardH}, {0.5f, 1.f}}, palette::kPanelLight, 20);
        // The bound index is the catalogue index, the same one used for the entry and the preview,
        // so cards must be created in catalogue order without gaps.
        card.onClick.AddListener(chooser, &SizeChooser::Open, i);
        Transform& ct = card.sceneObject().transform();
        SceneObject& pic =
            MakeElement(ct, "Picture", {{0.5f, 1.f}, {0.f, -8.f}, {cardW - 16.f, 150.f}, {0.5f, 1.f}});
        auto& img = pic.AddComponent<Image>();
        img.sprite = assets.Preview(i);
        img.raycastTarget = false;
        // The card states the picture's own size and adds only the rules that apply: 12 columns by
        // 8 rows with turning reads "96 pieces  turning". A time limit of zero or less adds
        // nothing.
        std::string info = std::to_string(e->cols * e->rows) + " pieces";
        if (e->timeLimit > 0.f) info += "  " + PlayerRecords::FormatDuration(e->timeLimit);
        if (e->rotation) info += "  turning";
        if (e->invertedRules) info += "  drop-all";
        MakeLabel(ct, "Name", e->title, {{0.5f, 0.f}, {0.f, 38.f}, {cardW - 12.f, 30.f}}, 22,
                  TextAnchor::MiddleCenter, palette::kText, true);
        MakeLabel(ct, "Info", info, {{0.5f, 0.f}, {0.f, 14.f}, {cardW - 12.f, 24.f}}, 17,
                  TextAnchor::MiddleCenter, palette::kMuted);
        // The best time over the picture's top left, a saved game's progress at its foot and a tick
        // once the picture is solved, at whichever size; a size other than the card's own is named.
        const CardMarks marks =
            MakeCardMarks(world.prefs(), *e, SizeChoices(assets.PictureAspect(e->picture), OwnSize(*e)));
        // Makes a badge on the current card. For a size other than the card's own it grows from 30
        // to 48 units to make room for a second line with the piece count. It captures the loop's
        // variables by reference, so it must be called within the same pass.
        auto pill = [&](const char* name, const Place& place, ColorRGBA fill, ColorRGBA ink, std::string text,
                        PuzzleSize size) {
            const bool other = !(size == OwnSize(*e));
            // A copy, because the place passed in is const and the height may change. The pivot
            // decides which way the badge grows: Best hangs from its top and grows down,
            // InProgress stands on its bottom and grows up. At full height they cover 14 to 62 and
            // 91 to 139 units from the card's top, so they do not meet.
            Place at = place;
            if (other) at.size.y += 18.f;
            Image& badge = MakePanel(ct, name, at, fill, 12);
            badge.raycastTarget = false;
            Transform& bt = badge.sceneObject().transform();
            const float w = at.size.x - 6.f;
            MakeLabel(bt, "Text", std::move(text), {{0.5f, 1.f}, {0.f, -15.f}, {w, 28.f}}, 17,
                      TextAnchor::MiddleCenter, ink, true);
            if (other)
                MakeLabel(bt, "Pieces", std::to_string(size.pieces()) + " pieces",
                          {{0.5f, 0.f}, {0.f, 13.f}, {w, 20.f}}, 14, TextAnchor::MiddleCenter, ink);
        };
        if (marks.best)
            pill("Best", {{0.f, 1.f}, {14.f, -14.f}, {150.f, 30.f}, {0.f, 1.f}}, palette::kPanel,
                 palette::kText, "Best " + PlayerRecords::FormatDuration(*marks.best), marks.bestSize);
        // The escaped bytes are a middle dot in UTF-8. The space after them matters: a hex escape
        // takes in every hex digit that follows, so a letter such as "a" right there would become
        // part of it.
        if (marks.progress)
            pill("InProgress", {{0.5f, 1.f}, {0.f, -139.f}, {200.f, 30.f}, {0.5f, 0.f}}, palette::kAccent,
                 {0.1f, 0.08f, 0.05f, 1.f},
                 "In progress \xC2\xB7 " + std::to_string(marks.progress->percent) + " %",
                 marks.progressSize);
        if (marks.solved)
            MakeIcon(ct, "Solved", Icon::Check, {{1.f, 1.f}, {-24.f, -24.f}, {40.f, 40.f}}, palette::kGood);
        // Yields after every third card, rising from 0.1 towards 0.9: with 12 cards the first
        // yield is 0.1 + 0.8 * 3 / 12 = 0.3. An empty catalogue skips the loop, so there is no
        // division by zero.
        if (i % 3 == 2) co_yield 0.1f + 0.8f * static_cast<float>(i + 1) / static_cast<float>(count);
    }

    // The title over a band of the screen's colour, which the cards scroll under.
    Image& band = MakePanel(c, "TitleBand", {{0.5f, 1.f}, {0.f, 0.f}, {0.f, kTitleBand}, {0.5f, 1.f}},
                            kSelectionBackground, 0);
    // The band was made with a width of 0. Once its anchors span the canvas from left to right,
    // that 0 means no difference from the canvas's width, so the band fills it at any screen size.
    if (auto* r = band.sceneObject().GetComponent<RectTransform>()) {
        r->anchorMin = {0.f, 1.f};
        r->anchorMax = {1.f, 1.f};
    }
    MakeLabel(c, "Title", "Choose a puzzle", {{0.5f, 1.f}, {0.f, -64.f}, {600.f, 80.f}}, 44,
              TextAnchor::MiddleCenter, palette::kText, true);
    MakeIconButton(c, "Back", Icon::Back, {{0.f, 1.f}, {64.f, -64.f}, {88.f, 88.f}})
        .onClick.AddListener(menu, &MainMenu::LoadLevel, kMainMenuScene);

    // The sizes of the card tapped, in a grid of three across (it fits a phone held upright).
    SceneObject* sizeRoot = nullptr;
    // Twelve slots at most can be offered, so a longer list of sizes needs more rows and a taller
    // dialog. Three slots across take 2 * 234 + 226 = 694 of the dialog's 730 units; the last row
    // starts 486 down and ends at 586 of 650.
    constexpr int kSizeColumns = 3, kSizeRows = 4;
    const float slotW = 226.f, slotH = 100.f, slotStepX = 234.f, slotStepY = 112.f;
    Transform& sp = MakeDialog(c, "SizePanel", "", {730.f, 650.f}, sizeRoot, {.closeButton = true});
    MakeLabel(sp, "Question", "How many pieces?", {{0.5f, 1.f}, {0.f, -108.f}, {600.f, 36.f}}, 24,
              TextAnchor::MiddleCenter, palette::kMuted);
    chooser.panel = sizeRoot;
    // The layout gets the same panel that the chooser opens, so the cards behind it leave the
    // input alone while a size is being picked.
    layout.inputBlocker = sizeRoot;
    // The dialog is made with an empty title because the text depends on the card tapped. The
    // lookup goes by the child's name and is not tested for null, so renaming "Title" in
    // MakeDialog would break this line.
    chooser.title = sp.Find("Title")->sceneObject().GetComponent<Label>();
    for (int i = 0; i < kSizeColumns * kSizeRows; ++i) {
        // Column and row come from the remainder and the quotient: slot 7 is in column 1 and row
        // 2, so x is 0 and y is -150 - 2 * 112 = -374. Subtracting 1 from the column centres the
        // three on the dialog, which holds only for three columns.
        const float x = slotStepX * static_cast<float>(i % kSizeColumns - 1);
        const float y = -150.f - slotStepY * static_cast<float>(i / kSizeColumns);
        Button& b =
            MakeButton(sp, "Size" + std::to_string(i), "", {{0.5f, 1.f}, {x, y}, {slotW, slotH}, {0.5f, 1.f}},
                       i == 0 ? palette::kGood : palette::kButton);
        b.onClick.AddListener(chooser, &SizeChooser::Choose, i);
        Transform& bt = b.sceneObject().transform();
        // The labels start empty and are handed to the chooser, since which sizes there are
        // depends on the picture. Choose gets the same number as the slot's position in the list,
        // so the slots must be pushed in this order.
        SizeChooser::Slot slot;
        slot.object = &b.sceneObject();
        slot.count = &MakeLabel(bt, "Count", "", {{0.5f, 1.f}, {0.f, -26.f}, {slotW - 12.f, 34.f}}, 26,
                                TextAnchor::MiddleCenter, palette::kText, true);
        slot.grid = &MakeLabel(bt, "Grid", "", {{0.5f, 1.f}, {0.f, -56.f}, {slotW - 12.f, 24.f}}, 17,
                               TextAnchor::MiddleCenter, palette::kText);
        slot.badge = &MakeLabel(bt, "Badge", "", {{0.5f, 0.f}, {0.f, 16.f}, {slotW - 8.f, 22.f}}, 15,
                                TextAnchor::MiddleCenter, {1.f, 0.86f, 0.55f, 1.f}, true);
        chooser.slots.push_back(slot);
    }

    Image& loading = MakeShade(c, "LoadingPanel", {0.05f, 0.09f, 0.13f, 0.92f});
    MakeLabel(loading.sceneObject().transform(), "Text", "Cutting the pieces...",
              {{0.5f, 0.5f}, {0.f, 0.f}, {600.f, 80.f}}, 40);
    // Hidden until PuzzleSelection, which gets it on the next line, shows it while a puzzle is
    // loading.
    loading.sceneObject().SetActive(false);
    selection.loadingPanel = &loading.sceneObject();
    co_return;
}

}  // namespace tessaro::scenes
