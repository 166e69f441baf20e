#pragma once
// What the ads manager needs of a loading screen: it copies the scene's loading-screen template,
// finds this interface on the copy and starts the load through it. The front end's Loading
// implements it.
#include <string>

namespace tessaro {

class LoadingScreen {
  public:
    virtual ~LoadingScreen() = default;
    // Loads the scene in the background behind this screen.
    virtual void LoadScene(const std::string& sceneName) = 0;
    virtual void LoadScene(int sceneIndex) = 0;
};

}  // namespace tessaro
