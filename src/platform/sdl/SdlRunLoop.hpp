#pragma once
// The program's run loop around the SDL backend's frame. On the desktop it is the backend's own
// loop (SdlApp::Run), which returns when the game ends. In the browser the page's animation
// frames drive it: each calls one SdlApp::StepFrame, nothing here waits, and RunLoop does not
// return to its caller (the page lives on after main()); see SdlRunLoopBrowser.cpp.
namespace tessaro::sdl {

class SdlApp;

// Runs `app` until it ends and returns its exit code (the desktop), or hands it to the browser.
int RunLoop(SdlApp& app);

}  // namespace tessaro::sdl
