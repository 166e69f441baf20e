#pragma once
// PictureLoader: the one way the game loads a picture, from a file or a web address, into a
// texture. An address is parsed once (PictureAddress); a file must be a regular file and is read
// in pieces, a web address is fetched through the world's WebClient; then the bytes are decoded
// with the limits of PictureDecoder (scaled down while decoding, refused beyond the pixel cap).
// Nothing waits: the loader is an engine service that moves every request on once per frame
// within a time budget, and a frame routine waits for one with
//
//     auto picture = PictureLoader::Of(world()).Load(address);
//     WaitForPicture wait(picture);
//     co_await wait;
//     if (picture->succeeded()) Use(picture->texture()); else PictureLoader::LogFailure(...);
//
// Failures are values (PictureError: a kind and a text); LogFailure writes the lines a failed
// picture gets in the log, for every caller alike.
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Files.hpp"
#include "platform/FrameRoutine.hpp"
#include "platform/PictureAddress.hpp"
#include "platform/PictureDecoder.hpp"
#include "platform/World.hpp"

namespace tessaro {

class Log;
class SceneObject;
class WebClient;
class WebRequest;

struct PictureLoadOptions {
    DecodeLimits limits;
    std::uint64_t maxBytes = 64ull << 20;  // larger files and downloads are refused
};

class PictureRequest {
  public:
    PictureRequest(PictureAddress address, PictureLoadOptions options);
    ~PictureRequest();
    PictureRequest(const PictureRequest&) = delete;
    PictureRequest& operator=(const PictureRequest&) = delete;

    const PictureAddress& address() const { return address_; }
    bool done() const { return stage_ == Stage::Done; }
    bool succeeded() const { return done() && texture_ != nullptr; }
    // The picture, named after the address's file name; nullptr until it succeeded.
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    const PictureError& error() const { return error_; }
    // 0 to 1, for a loading bar.
    float progress() const;

    // Moves the request on for up to `budget`: reads a piece of the file or decodes rows. A
    // download moves on only with the web client's frames. True once done.
    bool Step(std::chrono::steady_clock::duration budget);
    // Finishes a file request within this call (scene set-ups that build in one go). A web
    // request is only moved on as far as it can go without waiting.
    bool Finish();

  private:
    friend class PictureLoader;
    enum class Stage { Reading, Downloading, Decoding, Done };
    void Fail(PictureErrorKind kind, std::string text);
    void StartDecoding();

    PictureAddress address_;
    PictureLoadOptions options_;
    Stage stage_ = Stage::Reading;
    RegularFile file_;
    std::shared_ptr<WebRequest> download_;
    std::vector<std::uint8_t> bytes_;
    std::unique_ptr<PictureDecoder> decoder_;
    std::shared_ptr<Texture> texture_;
    PictureError error_;
};

class PictureLoader : public EngineService {
  public:
    explicit PictureLoader(World& world) : world_(world) {}
    // The world's loader, added as a service on first use.
    static PictureLoader& Of(World& world);

    // Starts loading and returns at once. A bad address fails at once.
    std::shared_ptr<PictureRequest> Load(std::string_view address, PictureLoadOptions options = {});
    std::shared_ptr<PictureRequest> Load(const PictureAddress& address, PictureLoadOptions options = {});

    // For callers that cannot wait and ask again on later frames: the request for this address,
    // started on the first call and kept until Forget.
    std::shared_ptr<PictureRequest> Shared(const std::string& address);
    void Forget(const std::string& address) { shared_.erase(address); }

    // Steps every request somebody still holds, within the frame's budget.
    void BeginFrame() override;
    // Every frame while a request is under way.
    void AddFrameDue(FrameDue& due) const override {
        if (!active_.empty()) due.Now();
    }
    // Time given to pictures in one frame.
    std::chrono::steady_clock::duration frameBudget = std::chrono::milliseconds(8);

    // The log lines of a failed picture: for a source that could not be read or fetched the
    // warning "Probably this is wrong external source: " + the address, the reminder of the address
    // forms and the reason; for bytes that are no usable picture one warning naming the reason.
    static void LogFailure(Log& log, const PictureRequest& request, const SceneObject* context = nullptr);

  private:
    World& world_;
    std::vector<std::weak_ptr<PictureRequest>> active_;
    std::map<std::string, std::shared_ptr<PictureRequest>> shared_;
};

// Awaitable: resumes the routine on the first frame on which the picture is done.
struct WaitForPicture {
    explicit WaitForPicture(std::shared_ptr<PictureRequest> r) : request(std::move(r)) {}
    bool await_ready() const noexcept { return !request || request->done(); }
    void await_suspend(FrameRoutine::Handle h) const;
    std::shared_ptr<PictureRequest> await_resume() const noexcept { return request; }
    std::shared_ptr<PictureRequest> request;
};

}  // namespace tessaro
