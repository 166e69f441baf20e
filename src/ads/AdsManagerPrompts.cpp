// AdsManager: what it puts on the canvas — pop-ups, loading screens — and the consent answer.
#include <string>

#include "ads/AdsManager.hpp"
#include "ads/LoadingScreen.hpp"
#include "ads/PopUpDialog.hpp"
#include "platform/World.hpp"

namespace tessaro {

namespace {
// Keys in the player's stored preferences. The first two are only read here and the last two only
// written. Changing a string would cut the game off from answers already stored under it.
constexpr const char* kRateUsClicked = "RateUsClicked";
constexpr const char* kIPPermission = "IPPermission";
constexpr const char* kUserConsent = "UserConsent";
constexpr const char* kConsentReceived = "ConsentReceived";
}  // namespace

SceneObject* AdsManager::Instantiate(const Template& source, const char* what, bool atOrigin) {
    // An unset template is reported but is not fatal: callers get nullptr and carry on without the
    // object.
    if (!source) {
        world().log.Warning(std::string("AdsManager: the ") + what + " template is not set", &sceneObject());
        return nullptr;
    }
    SceneObject& copy = source();
    // The quaternion has its real part first, so 1, 0, 0, 0 is no rotation.
    if (atOrigin) copy.transform().SetPositionAndRotation(Vec3{0.f}, Quat{1.f, 0.f, 0.f, 0.f});
    return &copy;
}

void AdsManager::PlaceOnCanvas(SceneObject& object) {
    // Keep the copy's own local layout values under the canvas.
    if (SceneObject* canvas = CanvasObj.get()) object.transform().SetParent(&canvas->transform(), false);
}

// ---- pop-ups ---------------------------------------------------------------------------------

PopUpDialog* AdsManager::CreatePopUp(SceneObject*& object) {
    // On every failure both the return value and object end up null, so callers need to test only
    // the dialog.
    object = Instantiate(DialogBox, "DialogBox", true);
    if (!object) return nullptr;
    auto* popUp = object->GetComponent<PopUpDialog>();
    if (!popUp) {
        world().log.Error("AdsManager: the DialogBox template has no pop-up dialog", &sceneObject());
        // A copy without a dialog could not be filled in or answered, so it is removed instead of
        // being left in the scene.
        world().Destroy(object);
        object = nullptr;
    }
    return popUp;
}

void AdsManager::ShowPrompt(const char* popUpName, const char* heading, const char* instruction) {
    SceneObject* object = nullptr;
    PopUpDialog* popUp = CreatePopUp(object);
    if (!popUp) return;
    // All prompts share the Yes and No buttons; the pop-up's name is what tells the dialog which
    // question was asked.
    popUp->SetPopUpDetails(popUpName, heading, "Yes", "No", instruction, nullptr, "");
    PlaceOnCanvas(*object);
}

void AdsManager::ShowRateUsPopUp() {
    // Only the exact text "true" suppresses the prompt. A missing entry or other spelling, such as
    // "True", lets it appear.
    if (world().prefs().GetString(kRateUsClicked) == "true") {
        world().log.Info("User has rated this app, No need to show this pop up any more", &sceneObject());
        return;
    }
    ShowPrompt("RateUsPopUp", "Will you Rate Us?",
               "You might have liked our game, tap on YES and give us a review.");
}

void AdsManager::ShowIPPermissionPopUp() {
    if (world().prefs().GetString(kIPPermission) == "true") {
        world().log.Info("IPPermission has been set, No need to show this pop up any more", &sceneObject());
        return;
    }
    ShowPrompt("IPPermission", "User Permissions..!",
               "We are collecting your ip address for analytics purpose, Do you want us to allow this?");
}

void AdsManager::AskConsent() {
    ShowAgePopUp();
}

void AdsManager::ShowAgePopUp() {
    // No stored answer is consulted, so this prompt appears on every call. Yes here means the
    // player is under 16; it is not an agreement to anything.
    ShowPrompt("AgePopUp", "Age Verification", "Are you under 16?");
}

void AdsManager::ShowPopUp(const std::string& popUpName, const std::string& heading,
                           const std::string& positiveButtonText, const std::string& negativeButtonText,
                           const std::string& instruction, std::shared_ptr<Sprite> image) {
    SceneObject* object = nullptr;
    PopUpDialog* popUp = CreatePopUp(object);
    if (!popUp) return;
    // The order of the tests decides the form. No negative text with the instruction "Tap" gives
    // one button and the instruction. An empty instruction gives one button, even if a negative
    // text was passed, which is then dropped. "No" with "Sure?" gives two buttons. Just one branch
    // runs, so the image is moved once.
    if (negativeButtonText.empty() && !instruction.empty())
        popUp->SetPopUpDetails(popUpName, heading, positiveButtonText, instruction, std::move(image));
    else if (instruction.empty())
        popUp->SetPopUpDetails(popUpName, heading, positiveButtonText, std::move(image));
    else
        popUp->SetPopUpDetails(popUpName, heading, positiveButtonText, negativeButtonText, instruction,
                               std::move(image), "");
    PlaceOnCanvas(*object);
}

// ---- consent ---------------------------------------------------------------------------------

void AdsManager::SetConsent(bool consent) {
    PrefStore& prefs = world().prefs();
    prefs.SetString(kUserConsent, consent ? "True" : "False");
    // Set to "true" for a refusal as well, which tells a player who said no from one who was never
    // asked.
    prefs.SetString(kConsentReceived, "true");
    // An answer the player gave must not be lost to a crash.
    prefs.Flush();
    world().log.Info("Consent Received", &sceneObject());
}

// ---- loading screens -------------------------------------------------------------------------

template <class SceneKey>
void AdsManager::LoadBehindLoadingScreen(const SceneKey& scene) {
    SceneObject* object = Instantiate(Loading, "Loading", false);
    // Both an unset template and a copy without a LoadingScreen leave screen null and lead to the
    // direct load below.
    LoadingScreen* screen = object ? object->GetComponent<LoadingScreen>() : nullptr;
    if (!screen) {
        // Instantiate has already warned about an unset template, so only a copy that lacks the
        // component is logged and destroyed here.
        if (object) {
            world().log.Error("AdsManager: the Loading template has no loading screen", &sceneObject());
            world().Destroy(object);
        }
        // Without a loading screen the player still gets where the button said.
        world().scenes().LoadScene(scene);
        return;
    }
    // The screen takes over the loading, so the direct call to scenes() must not run as well;
    // hence the return above.
    screen->LoadScene(scene);
    PlaceOnCanvas(*object);
}

// The name and index overloads are the template's only uses, which is why its body can stay in
// this source file.
void AdsManager::LoadScene(const std::string& sceneName) {
    LoadBehindLoadingScreen(sceneName);
}

void AdsManager::LoadScene(int sceneIndex) {
    LoadBehindLoadingScreen(sceneIndex);
}

}  // namespace tessaro
