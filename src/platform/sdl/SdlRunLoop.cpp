/*
 * Runs the app's own loop to its end, passing its result back unchanged.
 */
#include "platform/sdl/SdlRunLoop.hpp"

#include "platform/sdl/SdlApp.hpp"

namespace tessaro::sdl {

int RunLoop(SdlApp& app) {
    return app.Run();
}

}  // namespace tessaro::sdl
