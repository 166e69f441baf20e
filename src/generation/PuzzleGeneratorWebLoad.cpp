// The generator's web-load routine: the picture comes from a file or an http(s):// address,
// through the world's picture loader.
#include "generation/PuzzleGenerator_Runtime.hpp"
#include "platform/SceneObject.hpp"
#include "platform/World.hpp"
#include "platform/web/PictureLoader.hpp"

namespace tessaro {

FrameRoutine PuzzleGenerator_Runtime::LoadTextureFromWeb() {
    World& w = world();
    loadError_ = {};
    std::shared_ptr<PictureRequest> request = PictureLoader::Of(w).Load(path);
    WaitForPicture wait(request);
    co_await wait;

    if (!request->succeeded()) {
        loadError_ = request->error();
        PictureLoader::LogFailure(w.log, *request, &sceneObject());
        co_return;
    }
    std::shared_ptr<Texture> picture = request->texture();
    // The decoded picture is held here alone while the cut starts, so that a reduced copy for the
    // screen replaces it.
    request.reset();
    wait.request.reset();
    // A few pieces a frame: a large cut never holds up the frames (or a request to end).
    BeginPuzzleFromImage(std::move(picture));
    while (StepPuzzleGeneration()) {
        NextFrame next;
        co_await next;
    }
}

}  // namespace tessaro
