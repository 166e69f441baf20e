#pragma once
// Application services: identifier, data folder, opening web addresses, quitting, the cursor.
#include <functional>
#include <string>
#include <string_view>

namespace tessaro {

class Application {
  public:
    const std::string& identifier() const { return identifier_; }
    // Folder for the preference store and written files; empty when it could not be created.
    const std::string& dataFolder() const { return dataFolder_; }

    // Folder of the game's read-only files (pictures, sounds, catalogue), set by the program.
    const std::string& assetsFolder() const { return assetsFolder_; }
    void SetAssetsFolder(std::string folder) { assetsFolder_ = std::move(folder); }
    // assetsFolder + "/" + relative; empty when the relative path would leave the folder.
    std::string AssetPath(std::string_view relative) const;

    // Opens an http or https address in the browser, without a shell. Other schemes are refused
    // (false, with a log line). Tests replace the launcher to see the address instead.
    bool OpenURL(std::string_view url);
    using UrlLauncher = std::function<bool(const std::string& url)>;
    void SetUrlLauncher(UrlLauncher launcher) { launcher_ = std::move(launcher); }
    const std::string& lastOpenedUrl() const { return lastOpenedUrl_; }

    // Asks the frame loop to end; the loop sends the quit notification before it stops.
    void Quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // Keeps the mouse cursor inside the window (the backend applies it).
    void SetCursorConfined(bool confined);
    bool cursorConfined() const { return cursorConfined_; }
    void SetCursorHandler(std::function<void(bool)> handler) { cursorHandler_ = std::move(handler); }

    // The data folder for an identifier: $XDG_DATA_HOME/<id>, else ~/.local/share/<id>.
    static std::string DefaultDataFolder(const std::string& identifier);
    // True when `url` is an http:// or https:// address without spaces or control characters.
    static bool IsWebAddress(std::string_view url);

  private:
    friend class World;
    std::string identifier_;
    std::string dataFolder_;
    std::string assetsFolder_ = "assets";
    UrlLauncher launcher_;
    std::string lastOpenedUrl_;
    bool quitRequested_ = false;
    bool cursorConfined_ = false;
    std::function<void(bool)> cursorHandler_;
};

}  // namespace tessaro
