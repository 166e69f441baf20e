#pragma once
// Scenes: a build list of (name, builder). A builder is a routine that creates the scene's objects
// and components and may co_yield its progress (0..1) between slow steps. Loading replaces every
// object of the running scene except those kept across loads.
//
// LoadScene runs at the start of the next frame. LoadSceneAsync builds the new scene a slice per
// frame while the old one runs; the objects built so far wait, inactive, until activation. Its
// progress is 0.9 × the builder's progress and holds at exactly 0.9 until allowSceneActivation
// is set; then the old scene goes, the new one wakes, and progress is 1.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Coroutine.hpp"
#include "platform/FrameDue.hpp"

namespace tessaro {

class World;

// The routine type of scene builders: co_yield a progress value, co_return at the end.
class SceneBuildRoutine {
  public:
    struct promise_type {
        float progress = 0.f;
        SceneBuildRoutine get_return_object() {
            return SceneBuildRoutine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        std::suspend_always yield_value(float p) noexcept {
            progress = p;
            return {};
        }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;
    };
    explicit SceneBuildRoutine(std::coroutine_handle<promise_type> h) : handle_(h) {}
    SceneBuildRoutine(SceneBuildRoutine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    SceneBuildRoutine& operator=(SceneBuildRoutine&&) = delete;
    SceneBuildRoutine(const SceneBuildRoutine&) = delete;
    ~SceneBuildRoutine() {
        if (handle_) handle_.destroy();
    }
    // Runs to the next yield; false once finished.
    bool Resume() {
        if (!handle_ || handle_.done()) return false;
        handle_.resume();
        return !handle_.done();
    }
    bool done() const { return !handle_ || handle_.done(); }
    float progress() const { return handle_ ? handle_.promise().progress : 1.f; }

  private:
    std::coroutine_handle<promise_type> handle_;
};

class AsyncOperation {
  public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool allowSceneActivation = true;

  private:
    friend class SceneManager;
    float progress_ = 0.f;
    bool done_ = false;
};

class SceneManager {
  public:
    using Builder = std::function<SceneBuildRoutine(World&)>;

    explicit SceneManager(World& world) : world_(world) {}

    void AddScene(std::string name, Builder builder);
    int sceneCount() const { return static_cast<int>(scenes_.size()); }
    int BuildIndexOf(std::string_view name) const;  // -1 when unknown
    const std::string& SceneName(int buildIndex) const;

    // The running scene (-1 before the first load).
    int activeBuildIndex() const { return active_; }
    const std::string& activeSceneName() const;

    // Unknown names or indices log an error and load nothing.
    void LoadScene(int buildIndex);
    void LoadScene(std::string_view name);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
    // Builds and activates a scene now (start-up and tests).
    void LoadSceneNow(int buildIndex);
    bool loading() const { return static_cast<bool>(pending_); }
    // A scene change under way wants every frame, except one built and held back from activation
    // (whoever holds it lets it go in answer to something else).
    void AddFrameDue(FrameDue& due) const;

    // Real time the background build may take per frame.
    float asyncBudgetSeconds = 0.012f;

    // Called by the world at the scene-change step of each frame.
    void Step();

  private:
    struct Entry {
        std::string name;
        Builder builder;
    };
    struct Pending {
        int buildIndex = -1;
        int sceneId = 0;
        bool async = false;
        std::shared_ptr<AsyncOperation> op;
        std::unique_ptr<SceneBuildRoutine> build;
        bool started = false;
    };
    bool Valid(int buildIndex) const { return buildIndex >= 0 && buildIndex < sceneCount(); }
    void Queue(int buildIndex, bool async, std::shared_ptr<AsyncOperation> op);
    bool StepBuild(Pending& p, bool toTheEnd);
    void Activate(Pending& p);

    World& world_;
    std::vector<Entry> scenes_;
    int active_ = -1;
    int nextSceneId_ = 2;
    std::unique_ptr<Pending> pending_;
};

}  // namespace tessaro
