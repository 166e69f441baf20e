/*
 * Each test builds its own headless world, creates objects in it and checks what the engine does
 * to transforms, hooks, references, lookups, clones and bounds. A test calls Step to run frames,
 * so it can look at the state both before and after work that waits for a frame, such as Start or
 * destruction. The lifecycle tests attach a component that writes its hooks into a vector owned by
 * the test, then compare the whole vector, which catches a missing, extra or misplaced hook alike.
 */
#include <gtest/gtest.h>

#include "HeadlessWorld.hpp"
#include "platform/Drawable.hpp"

using namespace tessaro;
using tessaro::test::HeadlessWorld;

namespace {

// Records the hooks it sees into a shared journal.
struct Journal : Component {
    std::vector<std::string>* out = nullptr;
    std::string tag;
    void Note(const char* what) { out->push_back(tag + ":" + what); }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
};

Journal& AddJournal(SceneObject& o, std::vector<std::string>& log, std::string tag) {
    auto c = std::make_unique<Journal>();
    // Both fields are set before AddComponent, because on an active object that call runs Awake
    // and OnEnable at once, and Note dereferences out.
    c->out = &log;
    c->tag = std::move(tag);
    return static_cast<Journal&>(o.AddComponent(std::move(c)));
}

}  // namespace

TEST(Transform, ReparentingKeepsWorldPlacement) {
    HeadlessWorld hw;
    World& w = hw.world();
    SceneObject& parent = w.CreateObject("parent");
    parent.transform().SetPosition({3, 4, 5});
    parent.transform().SetRotation(AngleAxis(90, {0, 0, 1}));
    parent.transform().SetLocalScale({2, 2, 2});
    SceneObject& child = w.CreateObject("child");
    child.transform().SetPosition({1, 1, 1});
    child.transform().SetRotation(AngleAxis(30, {0, 0, 1}));

    // The world placement is kept by rewriting the local values: the offset (-2, -3, -4) turned
    // back by 90 degrees and halved gives the local position (-1.5, 1, -2), with a local turn of
    // -60 degrees and a local scale of 0.5.
    child.transform().SetParent(&parent.transform());
    EXPECT_TRUE(Equal(child.transform().position(), Vec3(1, 1, 1)));
    EXPECT_NEAR(child.transform().eulerAngles().z, 30.f, 1e-3f);
    EXPECT_NEAR(child.transform().lossyScale().x, 1.f, 1e-5f);
    EXPECT_EQ(parent.transform().childCount(), 1);

    // Moving the parent carries the child; detaching keeps its world placement again.
    parent.transform().SetPosition({13, 4, 5});
    // The parent moved 10 along x, and its scale does not touch that shift: 1 + 10 = 11.
    EXPECT_TRUE(Equal(child.transform().position(), Vec3(11, 1, 1)));
    child.transform().SetParent(nullptr);
    EXPECT_TRUE(Equal(child.transform().position(), Vec3(11, 1, 1)));
    EXPECT_EQ(parent.transform().childCount(), 0);

    // Without keepWorld the local values stay.
    child.transform().SetParent(&parent.transform(), false);
    // The old world position is now read in the parent's space, so the child jumps: doubled,
    // turned and shifted, (11, 1, 1) lands at (11, 26, 7) in the world.
    EXPECT_TRUE(Equal(child.transform().localPosition(), Vec3(11, 1, 1)));
}

TEST(Transform, RotateAroundTurnsPositionAndOrientation) {
    HeadlessWorld hw;
    SceneObject& o = hw.world().CreateObject("o");
    o.transform().SetPosition({2, 0, 0});
    // The offset from the pivot, (1, 0, 0), turns to (0, 1, 0); adding the pivot back gives (1, 1,
    // 0).
    o.transform().RotateAround({1, 0, 0}, {0, 0, 1}, 90.f);
    EXPECT_NEAR(o.transform().position().x, 1.f, 1e-5f);
    EXPECT_NEAR(o.transform().position().y, 1.f, 1e-5f);
    EXPECT_NEAR(o.transform().eulerAngles().z, 90.f, 1e-3f);
}

TEST(Transform, RawQuaternionWritesAreNormalised) {
    HeadlessWorld hw;
    SceneObject& o = hw.world().CreateObject("o");
    // The squared length is 1 + 0.09 + 0.16 = 1.25, so storing the value as given would fail the
    // check below.
    o.transform().SetLocalRotation(Quat(1.f, 0.3f, -0.4f, 0.f));  // not unit
    Quat q = o.transform().localRotation();
    EXPECT_NEAR(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z, 1.f, 1e-5f);
}

TEST(Lifecycle, HooksRunInFrameOrder) {
    std::vector<std::string> log;  // outlives the world, whose teardown still writes to it
    HeadlessWorld hw;
    SceneObject& o = hw.world().CreateObject("o");
    AddJournal(o, log, "a");
    EXPECT_EQ(log, (std::vector<std::string>{"a:Awake", "a:OnEnable"}));
    hw.Step();
    EXPECT_EQ(log,
              (std::vector<std::string>{"a:Awake", "a:OnEnable", "a:Start", "a:Update", "a:LateUpdate"}));

    log.clear();
    // OnDisable runs inside SetActive, and the step that follows adds no Update. Waking again
    // gives OnEnable without a second Awake; the last step of this test shows that Start is not
    // repeated either.
    o.SetActive(false);
    hw.Step();
    o.SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"a:OnDisable", "a:OnEnable"}));

    log.clear();
    hw.world().Destroy(&o);
    EXPECT_TRUE(log.empty()) << "destroy is deferred to the end of the frame";
    hw.Step();
    // The doomed object still gets its full last frame, and OnDisable comes before OnDestroy.
    EXPECT_EQ(log, (std::vector<std::string>{"a:Update", "a:LateUpdate", "a:OnDisable", "a:OnDestroy"}));
}

TEST(Lifecycle, InactiveObjectWakesWhenActivatedAndChildrenFollowParents) {
    std::vector<std::string> log;  // outlives the world, whose teardown still writes to it
    HeadlessWorld hw;
    SceneObject& parent = hw.world().CreateObject("p");
    // The parent is switched off before the child gets its component, so Awake is held back until
    // the whole chain above the child is active.
    parent.SetActive(false);
    SceneObject& child = hw.world().CreateObject("c", &parent.transform());
    AddJournal(child, log, "c");
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(child.activeSelf());
    EXPECT_FALSE(child.activeInHierarchy());
    parent.SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"c:Awake", "c:OnEnable"}));
}

TEST(Refs, TurnEmptyWhenTheTargetIsDestroyed) {
    HeadlessWorld hw;
    SceneObject& o = hw.world().CreateObject("o");
    SceneObject& child = hw.world().CreateObject("child", &o.transform());
    Ref<SceneObject> r(&o), rc(&child);
    Ref<Transform> rt(&child.transform());
    // Only the parent is passed, yet the child and its transform go with it.
    hw.world().Destroy(&o);
    EXPECT_TRUE(r) << "alive until the end of the frame";
    hw.Step();
    EXPECT_FALSE(r);
    EXPECT_FALSE(rc);
    EXPECT_FALSE(rt);
    EXPECT_EQ(hw.world().objectCount(), 0u);
}

TEST(Lookup, FindWithTagSeesOnlyActiveObjects) {
    HeadlessWorld hw;
    SceneObject& a = hw.world().CreateObject("a");
    a.SetTag("Puzzle_Main");
    EXPECT_EQ(hw.world().FindWithTag("Puzzle_Main"), &a);
    a.SetActive(false);
    EXPECT_EQ(hw.world().FindWithTag("Puzzle_Main"), nullptr);
}

namespace {
struct Counter : Cloneable<Counter> {
    int value = 0;
    Ref<SceneObject> target;
    // The map turns a source object into its counterpart in the copy. Without this step the cloned
    // component would still refer to the source's child.
    void OnCloned(const CloneMap& map) override { target = map.Map(target.get()); }
};
}  // namespace

TEST(Instantiate, CopiesHierarchyComponentsAndRemapsReferences) {
    HeadlessWorld hw;
    SceneObject& root = hw.world().CreateObject("root");
    root.SetTag("T");
    SceneObject& kid = hw.world().CreateObject("kid", &root.transform());
    kid.transform().SetLocalPosition({1, 2, 3});
    Counter& c = root.AddComponent<Counter>();
    c.value = 7;
    c.target = &kid;

    SceneObject& copy = hw.world().Instantiate(root);
    ASSERT_NE(&copy, &root);
    EXPECT_EQ(copy.name(), "root");
    EXPECT_EQ(copy.tag(), "T");
    // This stops the test on a wrong count, since GetChild(0) below needs a child to return.
    ASSERT_EQ(copy.transform().childCount(), 1);
    SceneObject& kidCopy = copy.transform().GetChild(0)->sceneObject();
    EXPECT_TRUE(Equal(kidCopy.transform().localPosition(), Vec3(1, 2, 3)));
    Counter* cc = copy.GetComponent<Counter>();
    ASSERT_NE(cc, nullptr);
    EXPECT_EQ(cc->value, 7);
    EXPECT_EQ(cc->target.get(), &kidCopy);
}

TEST(SpriteBounds, FlatSpriteIsPointTwoDeepAndFollowsRotation) {
    HeadlessWorld hw;
    SceneObject& o = hw.world().CreateObject("s");
    auto& sd = o.AddComponent<SpriteDrawable>();
    // At 100 pixels a unit, 200 x 100 pixels make 2 x 1 units, and the central pivot puts the
    // middle of the bounds on the object's position.
    sd.sprite = Sprite::Create(Texture::Create(200, 100), {0, 0, 200, 100}, {0.5f, 0.5f}, 100.f);
    o.transform().SetPosition({1, 1, 4});
    Box3 b = sd.bounds();
    EXPECT_TRUE(Equal(b.center, Vec3(1, 1, 4)));
    EXPECT_TRUE(Equal(b.size(), Vec3(2, 1, 0.2f)));
    // A quarter turn swaps width and height, as the bounds stay aligned to the world axes.
    o.transform().SetRotation(AngleAxis(90, {0, 0, 1}));
    b = sd.bounds();
    EXPECT_NEAR(b.size().x, 1.f, 1e-5f);
    EXPECT_NEAR(b.size().y, 2.f, 1e-5f);
}
