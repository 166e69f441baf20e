#pragma once
// SaveNotice: tells the player once a run, on screen, that progress cannot be saved: the data
// folder or its preference database cannot be written (read-only, full), so what they do now is
// lost when the game ends. It watches the preference store from the first frame on, over every
// scene, and shows a strip at the top of the screen for a few seconds that takes no input.
#include "platform/Component.hpp"
#include "platform/Ref.hpp"
#include "platform/SceneObject.hpp"
#include "platform/ui/Label.hpp"

namespace tessaro::scenes {

class SaveNotice : public Component {
  public:
    static constexpr float kShownSeconds = 8.f;  // real time
    static constexpr const char* kTitle = "Progress cannot be saved";

    bool shown() const { return shown_; }
    // The strip while it shows, else null.
    SceneObject* strip() const { return strip_.get(); }

  protected:
    void Update() override;
    // The strip goes by itself once it has shown long enough.
    void AddFrameDue(FrameDue& due) const override {
        if (strip_) due.AtRealTime(hideAt_);
    }

  private:
    void Show(const std::string& problem);
    bool shown_ = false;
    double hideAt_ = 0.0;
    Ref<SceneObject> strip_;
};

// Adds the notice, kept across scene loads.
void InstallSaveNotice(World& world);

}  // namespace tessaro::scenes
