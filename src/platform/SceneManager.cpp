/*
 * Loads scenes from a build list, with at most one queued load at a time. A request only fills the
 * pending slot; repeated calls to Step then run the scene's builder coroutine, with the world in
 * staging mode, and activate the result. A plain load is built and activated within one Step,
 * while an async one is spread over several by a time budget and can be held back before
 * activation. LoadSceneNow goes around the slot and does both inside the call.
 */
#include "platform/SceneManager.hpp"

#include <chrono>
#include <cstdio>
#include <exception>

#include "platform/World.hpp"

namespace tessaro {

void SceneBuildRoutine::promise_type::unhandled_exception() noexcept {
    std::fputs("tessaro: an exception escaped a scene builder\n", stderr);
    std::terminate();
}

void SceneManager::AddScene(std::string name, Builder builder) {
    scenes_.push_back({std::move(name), std::move(builder)});
}

int SceneManager::BuildIndexOf(std::string_view name) const {
    for (size_t i = 0; i < scenes_.size(); ++i)
        if (scenes_[i].name == name) return static_cast<int>(i);
    return -1;
}

const std::string& SceneManager::SceneName(int buildIndex) const {
    // Static, so the reference returned for an invalid index, such as -1 before a scene is active,
    // stays valid.
    static const std::string kNone;
    return Valid(buildIndex) ? scenes_[static_cast<size_t>(buildIndex)].name : kNone;
}

const std::string& SceneManager::activeSceneName() const {
    return SceneName(active_);
}

void SceneManager::Queue(int buildIndex, bool async, std::shared_ptr<AsyncOperation> op) {
    if (pending_) {
        // A newer request replaces one that has not started building.
        if (pending_->started) {
            world_.log.Warning("A scene is already loading; the request for " + SceneName(buildIndex) +
                               " is ignored");
            // Marked done although nothing was loaded, so that code waiting on it does not wait
            // for a load that will not come.
            if (op) op->done_ = true;
            return;
        }
    }
    pending_ = std::make_unique<Pending>();
    pending_->buildIndex = buildIndex;
    pending_->async = async;
    pending_->op = std::move(op);
    // The id belongs to the request, not the scene, so reloading the active scene stages under an
    // id of its own.
    pending_->sceneId = nextSceneId_++;
}

void SceneManager::LoadScene(int buildIndex) {
    if (!Valid(buildIndex)) {
        world_.log.Error("Scene with build index " + std::to_string(buildIndex) +
                         " couldn't be loaded because it is not in the build list");
        return;
    }
    Queue(buildIndex, false, nullptr);
}

void SceneManager::LoadScene(std::string_view name) {
    int index = BuildIndexOf(name);
    if (index < 0) {
        world_.log.Error("Scene '" + std::string(name) +
                         "' couldn't be loaded because it is not in the build list");
        return;
    }
    LoadScene(index);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    auto op = std::make_shared<AsyncOperation>();
    if (!Valid(buildIndex)) {
        world_.log.Error("Scene with build index " + std::to_string(buildIndex) +
                         " couldn't be loaded because it is not in the build list");
        return nullptr;
    }
    Queue(buildIndex, true, op);
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) {
    int index = BuildIndexOf(name);
    if (index < 0) {
        world_.log.Error("Scene '" + std::string(name) +
                         "' couldn't be loaded because it is not in the build list");
        return nullptr;
    }
    return LoadSceneAsync(index);
}

void SceneManager::LoadSceneNow(int buildIndex) {
    if (!Valid(buildIndex)) {
        world_.log.Error("Scene with build index " + std::to_string(buildIndex) +
                         " couldn't be loaded because it is not in the build list");
        return;
    }
    Pending p;
    p.buildIndex = buildIndex;
    p.sceneId = nextSceneId_++;
    StepBuild(p, true);
    Activate(p);
}

// Returns true while the builder has work left. The caller must have checked buildIndex, as it
// indexes scenes_ directly.
bool SceneManager::StepBuild(Pending& p, bool toTheEnd) {
    if (!p.started) {
        p.started = true;
        p.build =
            std::make_unique<SceneBuildRoutine>(scenes_[static_cast<size_t>(p.buildIndex)].builder(world_));
    }
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto budget = std::chrono::duration<double>(static_cast<double>(asyncBudgetSeconds));
    world_.BeginStaging(p.sceneId);
    bool running = true;
    // Resumes at least once, so a build moves on even with a zero budget. The clock is read only
    // between resumes, so one long stretch of a builder can overrun it.
    do {
        running = p.build->Resume();
    } while (running && (toTheEnd || Clock::now() - start < budget));
    world_.EndStaging();
    if (p.op) {
        // Building fills the first 0.9 of the bar: half built shows 0.45. The value never moves
        // backwards, and Activate supplies the rest.
        float built = running ? p.build->progress() : 1.f;
        built = built < 0.f ? 0.f : (built > 1.f ? 1.f : built);
        float shown = 0.9f * built;
        if (shown > p.op->progress_) p.op->progress_ = shown;
        if (!running) p.op->progress_ = 0.9f;
    }
    return running;
}

void SceneManager::Activate(Pending& p) {
    active_ = p.buildIndex;
    world_.ActivateScene(p.sceneId);
    if (p.op) {
        p.op->progress_ = 1.f;
        p.op->done_ = true;
    }
}

void SceneManager::AddFrameDue(FrameDue& due) const {
    if (!pending_) return;
    const Pending& p = *pending_;
    const bool built = p.build && p.build->done();
    // Asks for a frame while Step has something to do. The exception is a finished async build
    // whose activation is held back.
    if (!built || !p.async || !p.op || p.op->allowSceneActivation) due.Now();
}

void SceneManager::Step() {
    if (!pending_) return;
    Pending& p = *pending_;
    bool running = !p.build || !p.build->done();
    if (running) running = StepBuild(p, !p.async);
    if (running) return;
    if (p.async && p.op && !p.op->allowSceneActivation) return;  // holds at 0.9
    // The slot is emptied before activation, so a load requested in the course of it is queued
    // instead of being refused as already loading. The reference p stays valid because `finished`
    // now owns the object.
    std::unique_ptr<Pending> finished = std::move(pending_);
    Activate(*finished);
}

}  // namespace tessaro
