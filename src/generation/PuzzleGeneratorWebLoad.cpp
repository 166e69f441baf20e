// The generator's web-load routine: the picture comes from an http(s):// or file:// address.
#include "generation/PuzzleGenerator_Runtime.hpp"
#include "platform/SceneObject.hpp"
#include "platform/World.hpp"
#include "platform/web/WebClient.hpp"

namespace tessaro {

FrameRoutine PuzzleGenerator_Runtime::LoadTextureFromWeb() {
    World& w = world();
    std::shared_ptr<WebRequest> request = WebClient::Of(w).FetchTexture(path);
    WaitForRequest wait(request);
    co_await wait;

    if (request->isNetworkError() || request->isHttpError()) {
        w.log.Warning("Probably this is wrong external source: " + path, &sceneObject());
        w.log.Info(
            "DON'T FORGET: the path should starts from 'http://'(for online image) or from 'file://'(for "
            "local)",
            &sceneObject());
        w.log.Info(request->error(), &sceneObject());
        co_return;
    }
    if (!request->succeeded()) {
        // The bytes arrived but are no picture (not an image, a truncated file, too large a side).
        w.log.Warning("The file at " + path + " is not a picture that can be cut: " + request->error(),
                      &sceneObject());
        co_return;
    }
    image = request->texture();
    // A few pieces a frame: a large cut never holds up the frames (or a request to end).
    BeginPuzzleFromImage(image);
    while (StepPuzzleGeneration()) {
        NextFrame next;
        co_await next;
    }
}

}  // namespace tessaro
