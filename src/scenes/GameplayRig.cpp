#include "scenes/GameplayRig.hpp"

#include <algorithm>

#include "control/CameraController.hpp"
#include "platform/Camera.hpp"
#include "scenes/AutoPlay.hpp"
#include "scenes/BuildList.hpp"
#include "scenes/ButtonSounds.hpp"
#include "scenes/GameAssets.hpp"
#include "scenes/KeyboardPlay.hpp"
#include "scenes/PlayComponents.hpp"
#include "scenes/Templates.hpp"
#include "scenes/TrayView.hpp"
#include "scenes/UiKit.hpp"

namespace tessaro::scenes {

using namespace ui;

void ConfigurePuzzleForPlay(PuzzleController& puzzle, bool rotation, bool invertedRules, bool tallScreen) {
    Vec3 size = puzzle.puzzleBounds.size();
    // Each area is about half the picture deep and as long as the picture's side it lies along.
    puzzle.decomposeToLeft = puzzle.decomposeToRight = !tallScreen;
    puzzle.decomposeToTop = puzzle.decomposeToBottom = tallScreen;
    puzzle.horizontalAreasSize = {std::max(1.f, size.x * 0.45f), std::max(1.f, size.y), 1.f};
    puzzle.verticalAreasSize = {std::max(1.f, size.x), std::max(1.f, size.y * 0.6f), 1.f};
    // Every piece in sight: scattered pieces never cover each other.
    puzzle.scatterWithoutOverlap = true;
    puzzle.randomizeRotation = rotation;
    puzzle.invertedRules = invertedRules;
    puzzle.movementTime = 0.12f;
    // The join and home tolerances scale with the pieces so that large grids stay forgiving.
    if (!puzzle.pieces.empty()) {
        float cell = std::min(puzzle.pieces[0].size.x, puzzle.pieces[0].size.y);
        puzzle.allowedDistance = std::clamp(cell * 0.3f, 0.05f, 0.75f);
    }
}

GameplayRig BuildGameplayRig(World& world, const RigOptions& options, bool startDisabled) {
    GameAssets& assets = GameAssets::Of(world);
    GameplayRig rig;
    EnsureAds(world);

    // Camera with pan and zoom.
    SceneObject& camObject = world.CreateObject("Main Camera");
    camObject.SetTag("MainCamera");
    camObject.transform().SetPosition({0.f, 0.f, -10.f});
    Camera& camera = camObject.AddComponent<Camera>();
    camera.backgroundColor = {0.16f, 0.2f, 0.24f, 1.f};
    camera.orthographicSize = 8.f;
    camObject.AddComponent<CameraController>();
    rig.camera = &camera;

    // The game controller (the handler, when there is one, is created before it by the caller).
    SceneObject& controllerObject = world.CreateObject("GameController");
    GameController& game = controllerObject.AddComponent<GameController>();
    if (startDisabled) game.SetEnabled(false);  // before the scene wakes: no set-up runs
    rig.game = &game;
    game.gameCamera = &camera;
    game.fitToScreenAnchor = ScreenAnchor::Center;
    game.musicMain = assets.Music("game");
    game.musicWin = assets.Sound("win");
    game.musicLose = assets.Sound("lose");
    game.soundGrab = assets.Sound("grab");
    game.soundDrop = assets.Sound("drop");
    game.soundAssemble = assets.Sound("snap");

    // The play screen.
    SceneObject& canvas = MakeCanvas(world, "GameCanvas");
    rig.canvas = &canvas;
    Transform& c = canvas.transform();

    Button& pause = MakeIconButton(c, "Pause", Icon::Pause, {{0.f, 1.f}, {64.f, -64.f}, {88.f, 88.f}});
    pause.onClick.AddListener(game, &GameController::Pause);
    // The widgets over the table, which scattered pieces keep clear of.
    std::vector<SceneObject*> widgets{&pause.sceneObject()};

    // The countdown; the game controller hides it for puzzles without a time limit.
    Label& timerLabel = MakeLabel(c, "Timer", "", {{0.5f, 1.f}, {0.f, -64.f}, {220.f, 80.f}}, 48,
                                  TextAnchor::MiddleCenter, palette::kText, true);
    game.timerCounterUI = &timerLabel;
    // In its place on puzzles without a countdown: the time played.
    Label& elapsedLabel = MakeLabel(c, "Elapsed", "", {{0.5f, 1.f}, {0.f, -56.f}, {220.f, 64.f}}, 40,
                                    TextAnchor::MiddleCenter, palette::kText, true);
    elapsedLabel.sceneObject().SetActive(false);
    widgets.push_back(&timerLabel.sceneObject());
    widgets.push_back(&elapsedLabel.sceneObject());

    // The buttons of play and the title, which go once the puzzle is solved.
    SceneObject& playControls = MakeFill(c, "PlayControls");
    Transform& play = playControls.transform();

    // The tray, under the other play buttons (they draw over it), which it moves out of its way.
    SceneObject& trayObject =
        MakeElement(play, "Tray", {{0.5f, 0.f}, {0.f, 0.f}, {100.f, 100.f}, {0.5f, 0.f}});
    TrayView& tray = trayObject.AddComponent<TrayView>();
    tray.game = &game;
    rig.tray = &tray;
    Label& trayEmpty = MakeLabel(trayObject.transform(), "Empty", "Drop pieces here to keep them aside",
                                 {{0.5f, 0.f}, {0.f, 50.f}, {600.f, 90.f}}, 20, TextAnchor::MiddleCenter,
                                 palette::kMuted, true);
    trayEmpty.raycastTarget = false;
    tray.emptyText = &trayEmpty;
    Label& trayCaption =
        MakeLabel(trayObject.transform(), "FilterCaption", "", {{0.f, 0.f}, {0.f, 0.f}, {200.f, 56.f}}, 16,
                  TextAnchor::MiddleCenter, palette::kMuted, true);
    trayCaption.raycastTarget = false;
    tray.caption = &trayCaption;
    auto alongTray = [&](SceneObject& o, bool up, bool left) {
        if (auto* r = o.GetComponent<RectTransform>()) {
            if (up) tray.shiftUp.emplace_back(r);
            if (left) tray.shiftLeft.emplace_back(r);
        }
    };

    // The pieces home of all, under the time.
    Label& progressLabel = MakeLabel(play, "Progress", "", {{0.5f, 1.f}, {0.f, -112.f}, {360.f, 40.f}}, 26,
                                     TextAnchor::MiddleCenter, palette::kMuted, true);
    ProgressView& progress = playControls.AddComponent<ProgressView>();
    progress.game = &game;
    progress.progressText = &progressLabel;
    progress.elapsedText = &elapsedLabel;
    widgets.push_back(&progressLabel.sceneObject());

    if (!options.puzzleTitle.empty()) {
        SceneObject& title =
            MakeLabel(play, "PuzzleTitle", options.puzzleTitle, {{0.5f, 0.f}, {0.f, 34.f}, {600.f, 50.f}}, 26,
                      TextAnchor::MiddleCenter, palette::kMuted)
                .sceneObject();
        alongTray(title, true, false);
        widgets.push_back(&title);
    }

    if (options.hints && options.hintLimit != 0) {
        // The count sits directly on the hint button: the game controller hides the button with it
        // when the hints run out.
        Button& hint = MakeIconButton(play, "Hint", Icon::Hint, {{1.f, 1.f}, {-64.f, -64.f}, {88.f, 88.f}},
                                      palette::kAccent);
        hint.onClick.AddListener(game, &GameController::CheckHint);
        hint.sceneObject().AddComponent<ButtonSound>().sound = assets.Sound("hint");
        alongTray(hint.sceneObject(), false, true);
        widgets.push_back(&hint.sceneObject());
        const bool counted = options.hintLimit > 0;
        Image& badge = MakePanel(hint.sceneObject().transform(), "Badge",
                                 {{1.f, 0.f}, {-6.f, 6.f}, {54.f, 40.f}}, palette::kDanger, 20);
        badge.raycastTarget = false;
        badge.sceneObject().SetActive(counted);
        Label& count = MakeLabel(
            hint.sceneObject().transform(), "Count", counted ? std::to_string(options.hintLimit) : "",
            {{1.f, 0.f}, {-6.f, 6.f}, {54.f, 40.f}}, 24, TextAnchor::MiddleCenter, palette::kText, true);
        game.hintCounterUI = &count;
    }

    // The picture: the switch for the faded picture on the table under the hint button, and the
    // preview in the bottom left corner, which opens large on a tap.
    // (on an object of its own: it still shows the finished picture once the play buttons are gone)
    PictureView& pictureView = world.CreateObject("PictureView").AddComponent<PictureView>();
    pictureView.game = &game;
    rig.pictureView = &pictureView;
    Toggle& pictureToggle =
        MakeIconToggle(play, "PictureToggle", Icon::Picture, {{1.f, 1.f}, {-64.f, -170.f}, {88.f, 88.f}});
    pictureToggle.onValueChanged.AddListener(pictureView, &PictureView::SetShown);
    pictureView.toggle = &pictureToggle;
    alongTray(pictureToggle.sceneObject(), false, true);
    widgets.push_back(&pictureToggle.sceneObject());
    if (options.picture) {
        const Vec2 full{options.picture->rect.width, options.picture->rect.height};
        const float fit = std::min(170.f / std::max(full.x, 1.f), 120.f / std::max(full.y, 1.f));
        const Vec2 small{std::max(88.f, full.x * fit), std::max(60.f, full.y * fit)};
        Button& preview =
            MakeButton(play, "PicturePreview", "", {{0.f, 0.f}, {24.f, 24.f}, small + Vec2(12.f), {0.f, 0.f}},
                       palette::kPanelLight, 12);
        Image& thumb = MakeIcon(preview.sceneObject().transform(), "Picture", Icon::Picture,
                                {{0.5f, 0.5f}, {0.f, 0.f}, small});
        thumb.sprite = options.picture;
        thumb.preserveAspect = true;
        thumb.raycastTarget = false;
        preview.onClick.AddListener(pictureView, &PictureView::ToggleLarge);
        alongTray(preview.sceneObject(), true, false);
        widgets.push_back(&preview.sceneObject());
        pictureView.smallView = &preview.sceneObject();

        // Large: the whole picture over a shade; a tap anywhere closes it.
        Image& shade = MakeShade(c, "PictureLarge", {0.f, 0.f, 0.f, 0.8f});
        Button& closer = shade.sceneObject().AddComponent<Button>();
        closer.targetGraphic = &shade;
        closer.onClick.AddListener(pictureView, &PictureView::ToggleLarge);
        SceneObject& large = MakeFill(shade.sceneObject().transform(), "Picture", 40.f);
        Image& big = large.AddComponent<Image>();
        big.sprite = options.picture;
        big.preserveAspect = true;
        big.raycastTarget = false;
        shade.sceneObject().SetActive(false);
        pictureView.largeView = &shade.sceneObject();
    }

    // Tidy, under the pause button: the loose pieces and groups laid out again around the picture,
    // none covering another.
    // Undo, beside the pause button; shown while there is a move to take back. A tidying is one.
    UndoControl& undo = world.CreateObject("UndoControl").AddComponent<UndoControl>();
    undo.game = &game;
    Button& tidy = MakeIconButton(play, "Tidy", Icon::Tidy, {{0.f, 1.f}, {64.f, -170.f}, {88.f, 88.f}});
    tidy.onClick.AddListener(undo, &UndoControl::Tidy);
    Button& undoButton = MakeIconButton(play, "Undo", Icon::Undo, {{0.f, 1.f}, {170.f, -64.f}, {88.f, 88.f}});
    undoButton.onClick.AddListener(undo, &UndoControl::Undo);
    undoButton.sceneObject().SetActive(false);
    undo.button = &undoButton.sceneObject();
    widgets.push_back(&tidy.sceneObject());

    // Rotate buttons for puzzles whose pieces turn, for players without a two-finger twist.
    SceneObject& turnerObject = world.CreateObject("PieceTurner");
    PieceTurner& turner = turnerObject.AddComponent<PieceTurner>();
    turner.game = &game;
    turner.undo = &undo;
    rig.turner = &turner;
    SceneObject& rotate = MakeElement(play, "RotateButtons", {{1.f, 0.f}, {-130.f, 70.f}, {220.f, 100.f}});
    Button& left = MakeIconButton(rotate.transform(), "RotateLeft", Icon::RotateLeft,
                                  {{0.f, 0.5f}, {50.f, 0.f}, {88.f, 88.f}});
    left.onClick.AddListener(turner, &PieceTurner::TurnLeft);
    Button& right = MakeIconButton(rotate.transform(), "RotateRight", Icon::RotateRight,
                                   {{1.f, 0.5f}, {-50.f, 0.f}, {88.f, 88.f}});
    right.onClick.AddListener(turner, &PieceTurner::TurnRight);
    rotate.SetActive(options.rotation);
    alongTray(rotate, true, true);
    widgets.push_back(&rotate);
    rig.rotateButtons = &rotate;

    // Play by keys alone: a cursor between the loose pieces, picked up, moved and dropped by keys.
    KeyboardPlay& keys = world.CreateObject("KeyboardPlay").AddComponent<KeyboardPlay>();
    keys.game = &game;
    keys.turner = &turner;
    keys.tray = &tray;
    rig.keyboard = &keys;

    SceneObject& tableObject = world.CreateObject("Table");
    TableFitter& fitter = tableObject.AddComponent<TableFitter>();
    fitter.game = &game;
    fitter.tray = &tray;
    for (SceneObject* w : widgets) fitter.widgets.emplace_back(w);
    // The undo button shows once there is a move to take back, beside the pause button.
    fitter.laterWidgets.emplace_back(&undoButton.sceneObject());
    if (assets.autoplay) {
        auto& player = tableObject.AddComponent<AutoPlayer>();
        player.game = &game;
        player.turner = &turner;
        player.loopCatalogue = assets.autoplayLoop;
        player.maxPieces = assets.autoplayPieces;
    }

    // Pause panel.
    SceneObject* pauseRoot = nullptr;
    Transform& pp = MakeDialog(c, "PausePanel", "Paused", {560.f, 640.f}, pauseRoot);
    const float bw = 380.f, bh = 76.f;
    MakeButton(pp, "Resume", "Resume", {{0.5f, 1.f}, {0.f, -160.f}, {bw, bh}}, palette::kGood)
        .onClick.AddListener(game, &GameController::Pause);
    MakeButton(pp, "Reset", "Scatter again", {{0.5f, 1.f}, {0.f, -250.f}, {bw, bh}})
        .onClick.AddListener(game, &GameController::ResetPuzzle);
    MakeButton(pp, "Restart", "Restart", {{0.5f, 1.f}, {0.f, -340.f}, {bw, bh}})
        .onClick.AddListener(game, &GameController::Restart);
    MakeButton(pp, "Menu", "Main menu", {{0.5f, 1.f}, {0.f, -430.f}, {bw, bh}})
        .onClick.AddListener(game, &GameController::LoadLevel, kMainMenuScene);
    Toggle& music = MakeIconToggle(pp, "Music", Icon::Music, {{0.5f, 0.f}, {-70.f, 80.f}, {96.f, 96.f}});
    Toggle& sound = MakeIconToggle(pp, "Sound", Icon::Sound, {{0.5f, 0.f}, {70.f, 80.f}, {96.f, 96.f}});
    music.onValueChanged.AddListener(game, &GameController::SetMusicActive);
    sound.onValueChanged.AddListener(game, &GameController::SetSoundActive);
    game.musicToggleUI = &music;
    game.soundToggleUI = &sound;
    game.pauseUI = pauseRoot;

    // Win panel.
    SceneObject& recordsObject = world.CreateObject("PlayerRecords");
    PlayerRecords& records = recordsObject.AddComponent<PlayerRecords>();
    records.game = &game;
    rig.records = &records;
    SceneObject* winRoot = nullptr;
    // Low and compact on the screen and over a light shade, so that the finished picture shows
    // large above it.
    Transform& wp = MakeDialog(c, "WinPanel", "Puzzle solved!", {600.f, 230.f}, winRoot,
                               {.titleColor = palette::kAccent,
                                .shadeColor = {0.f, 0.f, 0.f, 0.1f},
                                .anchor = {0.5f, 0.f},
                                .position = {0.f, 135.f}});
    MakeIcon(wp, "Star", Icon::Star, {{0.f, 1.f}, {56.f, -50.f}, {64.f, 64.f}}, palette::kAccent);
    records.resultText = &MakeLabel(wp, "Result", "", {{0.5f, 1.f}, {0.f, -112.f}, {540.f, 44.f}}, 28);
    MakeButton(wp, "Menu", "Menu", {{0.5f, 0.f}, {-190.f, 56.f}, {170.f, bh}})
        .onClick.AddListener(game, &GameController::LoadLevel, kMainMenuScene);
    MakeButton(wp, "Again", "Again", {{0.5f, 0.f}, {0.f, 56.f}, {170.f, bh}})
        .onClick.AddListener(game, &GameController::Restart);
    MakeButton(wp, "Next", "Next", {{0.5f, 0.f}, {190.f, 56.f}, {170.f, bh}}, palette::kGood)
        .onClick.AddListener(records, &PlayerRecords::PlayNext);
    game.winUI = winRoot;
    // The panel folds away to show the finished picture, and a tab brings it back.
    WinView& winView = recordsObject.AddComponent<WinView>();
    winView.game = &game;
    winView.playControls = &playControls;
    winView.winPanel = winRoot;
    MakeIconButton(wp, "Fold", Icon::Picture, {{1.f, 1.f}, {-50.f, -50.f}, {64.f, 64.f}},
                   palette::kPanelLight)
        .onClick.AddListener(winView, &WinView::Fold);
    Button& tab =
        MakeIconButton(c, "WinTab", Icon::Trophy, {{0.5f, 0.f}, {0.f, 80.f}, {96.f, 96.f}}, palette::kAccent);
    tab.onClick.AddListener(winView, &WinView::Unfold);
    tab.sceneObject().SetActive(false);
    winView.winTab = &tab.sceneObject();
    rig.winView = &winView;
    // The celebration over the play screen, before the panel.
    SceneObject& partyLayer = MakeFill(c, "Celebration");
    auto& partyGraphic = partyLayer.AddComponent<CelebrationGraphic>();
    partyLayer.SetActive(false);
    WinCelebration& party = recordsObject.AddComponent<WinCelebration>();
    party.game = &game;
    party.graphic = &partyGraphic;
    party.sound = assets.Sound("confetti");
    winView.celebration = &party;
    fitter.winView = &winView;
    fitter.winBox = &wp.sceneObject();

    // Lose panel.
    SceneObject* loseRoot = nullptr;
    Transform& lp =
        MakeDialog(c, "LosePanel", "Time is up", {560.f, 380.f}, loseRoot, {.titleColor = palette::kDanger});
    MakeLabel(lp, "Text", "The pieces are still waiting for you.",
              {{0.5f, 1.f}, {0.f, -150.f}, {500.f, 60.f}}, 26, TextAnchor::MiddleCenter, palette::kMuted);
    MakeButton(lp, "Restart", "Try again", {{0.5f, 0.f}, {-120.f, 70.f}, {220.f, bh}}, palette::kGood)
        .onClick.AddListener(game, &GameController::Restart);
    MakeButton(lp, "Menu", "Menu", {{0.5f, 0.f}, {120.f, 70.f}, {220.f, bh}})
        .onClick.AddListener(game, &GameController::LoadLevel, kMainMenuScene);
    game.loseUI = loseRoot;

    // No video notice and the loading panel.
    Image& noVideo =
        MakePanel(c, "NoVideoPanel", {{0.5f, 0.f}, {0.f, 180.f}, {620.f, 90.f}}, palette::kPanel, 30);
    MakeLabel(noVideo.sceneObject().transform(), "Text", "No video available right now. Try again soon.",
              {{0.5f, 0.5f}, {0.f, 0.f}, {600.f, 80.f}}, 26);
    noVideo.raycastTarget = false;
    noVideo.sceneObject().SetActive(false);
    game.NoVideoPanel = &noVideo.sceneObject();

    Image& loading = MakeShade(c, "LoadingPanel", {0.05f, 0.09f, 0.13f, 0.92f});
    MakeLabel(loading.sceneObject().transform(), "Text", "Loading...",
              {{0.5f, 0.5f}, {0.f, 0.f}, {500.f, 80.f}}, 40);
    loading.sceneObject().SetActive(false);
    game.loadingPanel = &loading.sceneObject();

    return rig;
}

}  // namespace tessaro::scenes
