// The creation scene: the player's own picture (a file path or web address typed in, or a file
// dropped onto the window) cut into the rows and columns they choose, then played.

#include "generation/PuzzleGenerator_Runtime.hpp"
#include "generation/RuntimeGeneration.hpp"
#include "platform/PictureAddress.hpp"
#include "scenes/BuildList.hpp"
#include "scenes/GameAssets.hpp"
#include "scenes/GameplayRig.hpp"
#include "scenes/KeyboardPlay.hpp"
#include "scenes/PlayComponents.hpp"
#include "scenes/TextField.hpp"
#include "scenes/UiKit.hpp"

namespace tessaro::scenes {

using namespace ui;

namespace {

// The creation panel's controller: takes the field's text, asks for the cut, hides the panel once
// the puzzle is there, and shows it again on request.
class CreatePanel : public Component {
  public:
    // BuildCreate fills these references after adding the component. Each use fetches the pointer
    // and tests it first, so a missing label or panel only skips that step, while a missing
    // generation or field makes Generate do nothing.
    Ref<RuntimeGeneration> generation;
    Ref<PuzzleGenerator_Runtime> generator;
    Ref<TextField> field;
    Ref<SceneObject> panel;
    Ref<Label> status;
    Ref<GameController> game;
    Ref<Slider> rowsSlider;
    Ref<Slider> colsSlider;
    // True when the scene was entered with a stored request, whose address is then cut without a
    // press of the button.
    bool autoStart = false;

    // Runs from the cut button, from submitting the field and, with autoStart, from Start. A
    // refused address changes only the status line: the generation keeps its earlier path and
    // waiting_ stays as it was.
    void Generate() {
        RuntimeGeneration* g = generation.get();
        TextField* f = field.get();
        if (!g || !f) return;
        // A path cut short would open another file or none.
        if (f->wasCut()) {
            if (Label* s = status.get()) s->text = f->CutMessage();
            return;
        }
        const PictureAddress address = ParsePictureAddress(f->text);
        // Tested ahead of valid() so that an empty field gets a prompt to type something instead
        // of the message about a bad address.
        if (address.text.empty()) {
            if (Label* s = status.get()) s->text = "Type a file path or a web address first.";
            return;
        }
        if (!address.valid()) {
            if (Label* s = status.get())
                s->text = "That is not a file path or a web address: " + address.problem;
            return;
        }
        // The generation gets the parsed text that passed the checks, not the field's raw text.
        g->pathToImage = address.text;
        g->image.reset();
        if (Label* s = status.get()) s->text = "Cutting...";
        // The outcome is not taken from the call below. This flag makes Update look for it, frame
        // by frame, in the game and the generator.
        waiting_ = true;
        g->GeneratePuzzle();
    }

    // Touches neither the puzzle on the table nor the field's text.
    void ShowPanel() {
        if (SceneObject* p = panel.get()) p->SetActive(true);
    }

  protected:
    // Generate needs the field, the generation and the status label, so the automatic cut waits
    // for Start instead of running while BuildCreate is still wiring them up.
    void Start() override {
        if (autoStart) Generate();
    }
    void Update() override {
        if (!waiting_) return;
        GameController* g = game.get();
        PuzzleGenerator_Runtime* gen = generator.get();
        // The rig is built disabled, so the cut counts as finished only when the game is enabled
        // and also has a puzzle.
        if (g && g->enabled() && g->puzzle) {
            waiting_ = false;
            if (SceneObject* p = panel.get()) p->SetActive(false);
            // Clears "Cutting..." so that the old message is not there when ShowPanel brings the
            // panel back.
            if (Label* s = status.get()) s->text.clear();
        } else if (gen && !gen->failure().empty()) {
            if (Label* s = status.get()) s->text = "That picture could not be cut: " + gen->failure();
        } else if (gen && gen->loadError()) {
            if (Label* s = status.get())
                s->text = "That picture could not be loaded: " + gen->loadError().text;
        }
    }

  private:
    // Set by an accepted address and cleared once a playable puzzle is found. While it is false
    // Update returns at once, which lets a panel reopened over a running puzzle stay up.
    bool waiting_ = false;
};

}  // namespace

SceneBuildRoutine BuildCreate(World& world) {
    GameAssets& assets = GameAssets::Of(world);
    // A copy, so it outlives the reset below. Without a stored request the defaults of
    // CustomPuzzleRequest apply.
    CustomPuzzleRequest request = assets.customPuzzle.value_or(CustomPuzzleRequest{});
    const bool autoStart = assets.customPuzzle.has_value();
    // The request is used up by one visit: entering the scene again without a new one shows the
    // panel and waits for the player. autoStart has to be read before this.
    assets.customPuzzle.reset();

    RigOptions options;
    options.rotation = request.rotation;
    options.hints = true;
    GameplayRig rig = BuildGameplayRig(world, options, /*startDisabled=*/true);
    GameController& game = *rig.game;

    SceneObject& generatorObject = world.CreateObject("PuzzleGenerator");
    auto& generator = generatorObject.AddComponent<PuzzleGenerator_Runtime>();
    generator.subElement = assets.KnobTemplate();
    generator.cols = request.cols;
    generator.rows = request.rows;
    generator.anchoring = PuzzleAnchor::Center;
    generator.useShadows = true;
    generator.cutForScreen = true;
    generator.randomizeRotation = request.rotation;
    // A copy for the callback below, which runs when a puzzle is created and must not refer to
    // this routine's locals. The screen's shape is read at that moment too: 1080 wide by 1920 high
    // passes true, 1920 by 1080 false.
    const bool rotation = request.rotation;
    generator.onPuzzleCreated = [rotation, &world](PuzzleController& p) {
        ConfigurePuzzleForPlay(p, rotation, false, world.screen.height > world.screen.width);
    };
    auto& generation = generatorObject.AddComponent<RuntimeGeneration>();
    generation.puzzleGenerator = &generator;
    generation.gameController = &game;

    // The creation panel.
    Transform& c = rig.canvas->transform();
    Image& shade = MakeShade(c, "CreatePanel", {0.03f, 0.06f, 0.09f, 0.9f});
    // The shade is the root of the panel and its controls, so switching this one object off hides
    // them all together.
    SceneObject& panelRoot = shade.sceneObject();
    Image& panel = MakePanel(panelRoot.transform(), "Panel", {{0.5f, 0.5f}, {0.f, 0.f}, {720.f, 640.f}},
                             palette::kPanel, 28);
    Transform& p = panel.sceneObject().transform();
    MakeLabel(p, "Title", "Create your own", {{0.5f, 1.f}, {0.f, -56.f}, {600.f, 70.f}}, 40,
              TextAnchor::MiddleCenter, palette::kText, true);
    MakeLabel(p, "Hint", "A picture file (PNG or JPEG) or a web address, or drop a file here:",
              {{0.5f, 1.f}, {0.f, -130.f}, {660.f, 60.f}}, 22, TextAnchor::MiddleCenter, palette::kMuted);
    Image& fieldBack =
        MakePanel(p, "Address", {{0.5f, 1.f}, {0.f, -200.f}, {660.f, 70.f}}, palette::kPanelLight, 14);
    auto& field = fieldBack.sceneObject().AddComponent<TextField>();
    field.targetGraphic = &fieldBack;
    field.placeholder = "/home/me/Pictures/holiday.jpg";
    field.label = &MakeLabel(fieldBack.sceneObject().transform(), "Text", "",
                             {{0.5f, 0.5f}, {0.f, 0.f}, {640.f, 64.f}}, 24, TextAnchor::MiddleLeft);
    // With autoStart, Generate reads the address from the field and not from the request, so the
    // text must be in place before Start.
    if (!request.address.empty()) field.SetText(request.address);

    Label& colsLabel = MakeLabel(p, "ColsValue", std::to_string(request.cols),
                                 {{1.f, 1.f}, {-70.f, -290.f}, {80.f, 50.f}}, 30);
    Label& rowsLabel = MakeLabel(p, "RowsValue", std::to_string(request.rows),
                                 {{1.f, 1.f}, {-70.f, -370.f}, {80.f, 50.f}}, 30);
    MakeLabel(p, "ColsTitle", "Columns", {{0.f, 1.f}, {100.f, -290.f}, {160.f, 50.f}}, 26,
              TextAnchor::MiddleLeft);
    MakeLabel(p, "RowsTitle", "Rows", {{0.f, 1.f}, {100.f, -370.f}, {160.f, 50.f}}, 26,
              TextAnchor::MiddleLeft);
    // Both sliders run from 2 to 35, which offers cuts from 2 x 2 = 4 pieces up to 35 x 35 = 1225.
    Slider& cols = MakeSlider(p, "Cols", {{0.5f, 1.f}, {40.f, -290.f}, {380.f, 44.f}}, 2.f, 35.f, true);
    Slider& rows = MakeSlider(p, "Rows", {{0.5f, 1.f}, {40.f, -370.f}, {380.f, 44.f}}, 2.f, 35.f, true);
    // Set without notifying, as the generator and the number labels already took the same counts
    // from the request. A change to one of these starting values has to be made in all three
    // places.
    cols.SetValueWithoutNotify(static_cast<float>(request.cols));
    rows.SetValueWithoutNotify(static_cast<float>(request.rows));
    cols.onValueChanged.AddListener(generation, &RuntimeGeneration::SetCols);
    rows.onValueChanged.AddListener(generation, &RuntimeGeneration::SetRows);
    generation.cols = &colsLabel;
    generation.rows = &rowsLabel;

    Label& status = MakeLabel(p, "Status", "", {{0.5f, 0.f}, {0.f, 150.f}, {660.f, 60.f}}, 22,
                              TextAnchor::MiddleCenter, palette::kAccent);
    // While the panel shows, typing a path is no play by keys.
    if (rig.keyboard) rig.keyboard->coveredBy = &panelRoot;
    auto& controller = panelRoot.AddComponent<CreatePanel>();
    controller.generation = &generation;
    controller.generator = &generator;
    controller.field = &field;
    controller.panel = &panelRoot;
    controller.status = &status;
    // The field and the controller share one status line, so a later message replaces the earlier
    // one.
    field.notice = &status;
    controller.game = &game;
    controller.rowsSlider = &rows;
    controller.colsSlider = &cols;
    controller.autoStart = autoStart;
    field.onSubmit.AddListener(controller, &CreatePanel::Generate);
    MakeButton(p, "Cut", "Cut the pieces", {{0.5f, 0.f}, {120.f, 70.f}, {300.f, 80.f}}, palette::kGood, 30)
        .onClick.AddListener(controller, &CreatePanel::Generate);
    MakeButton(p, "Menu", "Back", {{0.5f, 0.f}, {-200.f, 70.f}, {200.f, 80.f}}, palette::kPanelLight, 30)
        .onClick.AddListener(game, &GameController::LoadLevel, kMainMenuScene);

    // A button on the play screen brings the panel back for another picture.
    MakeIconButton(c, "NewPicture", Icon::Picture, {{0.f, 1.f}, {170.f, -64.f}, {88.f, 88.f}})
        .onClick.AddListener(controller, &CreatePanel::ShowPanel);
    // The new picture button joined the canvas after the panel and would otherwise be drawn over
    // the shade. Anything else added to the canvas here belongs before this line.
    panelRoot.transform().SetAsLastSibling();
    // Nothing above suspends, so the scene is built in one go. This statement is what makes the
    // function a coroutine, as its return type requires.
    co_return;
}

}  // namespace tessaro::scenes
