/*
 * Takes picture requests through reading or downloading and then decoding, a slice per frame. Load
 * creates a request, attaches the download for a web address and keeps only a weak pointer, so a
 * request lives as long as its caller or the Shared map holds it. BeginFrame splits the frame's
 * budget and calls Step, which moves the stage on. An error in any stage goes through Fail, which
 * ends in Done as success does.
 */
#include "platform/web/PictureLoader.hpp"

#include <algorithm>

#include "platform/Log.hpp"
#include "platform/SceneObject.hpp"
#include "platform/web/WebClient.hpp"

namespace tessaro {

namespace {

using Clock = std::chrono::steady_clock;

// Pieces in which a file is read: small enough that a frame never waits long for one.
constexpr std::size_t kReadPiece = 4u << 20;

PictureErrorKind KindOf(FileProblem problem) {
    switch (problem) {
        case FileProblem::NotFound:
            return PictureErrorKind::NotFound;
        case FileProblem::NotRegularFile:
            return PictureErrorKind::NotRegularFile;
        case FileProblem::TooLarge:
            return PictureErrorKind::TooLarge;
        default:
            return PictureErrorKind::ReadFailed;
    }
}

}  // namespace

// A file request keeps the initial Reading stage. For a web address only the stage is set:
// PictureLoader::Load attaches the download, and without one Step would report "not done" for
// good.
PictureRequest::PictureRequest(PictureAddress address, PictureLoadOptions options)
    : address_(std::move(address)), options_(options) {
    if (!address_.valid()) {
        Fail(PictureErrorKind::BadAddress,
             "\"" + address_.text + "\" is not a picture address: " + address_.problem);
    } else if (address_.isFile()) {
        file_ = RegularFile::Open(address_.path, options_.maxBytes);
        if (!file_.isOpen()) Fail(KindOf(file_.problem()), file_.problemText());
    } else {
        stage_ = Stage::Downloading;
    }
}

PictureRequest::~PictureRequest() = default;

// Drops the file, download, decoder and bytes, so a failed request that is still held keeps only
// its error. `text` is taken by value because callers pass strings owned by the objects released
// here.
void PictureRequest::Fail(PictureErrorKind kind, std::string text) {
    error_ = {kind, std::move(text)};
    stage_ = Stage::Done;
    file_ = RegularFile();
    download_.reset();
    decoder_.reset();
    bytes_ = {};
}

float PictureRequest::progress() const {
    switch (stage_) {
        case Stage::Reading:
            // Reading fills the first 0.3 and decoding the other 0.7: half a file read gives 0.15,
            // half decoded 0.65. A size of 0 is caught before the division.
            return file_.size() ? 0.3f * static_cast<float>(bytes_.size()) / static_cast<float>(file_.size())
                                : 0.f;
        case Stage::Downloading:
            return 0.f;
        case Stage::Decoding:
            return 0.3f + 0.7f * (decoder_ ? decoder_->progress() : 0.f);
        case Stage::Done:
            return 1.f;
    }
    return 0.f;
}

void PictureRequest::StartDecoding() {
    stage_ = Stage::Decoding;
    file_ = RegularFile();
    decoder_ = std::make_unique<PictureDecoder>(bytes_, options_.limits);
}

// The stages are separate ifs, not a switch, so a file whose last piece has just arrived starts
// decoding in the same call.
bool PictureRequest::Step(Clock::duration budget) {
    const auto until = Clock::now() + budget;
    if (stage_ == Stage::Reading) {
        // One piece per call, whatever the budget: a 10 MiB file needs at least three calls at 4
        // MiB a piece.
        if (!file_.ReadSome(bytes_, kReadPiece)) {
            Fail(KindOf(file_.problem()), file_.problemText());
            return true;
        }
        if (!file_.finished(bytes_)) return false;
        StartDecoding();
    }
    if (stage_ == Stage::Downloading) {
        if (!download_ || !download_->done()) return false;
        if (!download_->succeeded()) {
            Fail(download_->isHttpError() ? PictureErrorKind::Http : PictureErrorKind::Network,
                 download_->error());
            return true;
        }
        bytes_ = download_->TakeData();
        download_.reset();
        StartDecoding();
    }
    if (stage_ == Stage::Decoding) {
        // Reading may have used up the budget already; the decoder then gets zero, not a negative
        // time.
        const auto left = std::max<Clock::duration>(until - Clock::now(), Clock::duration::zero());
        if (!decoder_->Step(left)) return false;
        if (decoder_->error()) {
            // Copied out, because Fail destroys the decoder.
            const PictureError e = decoder_->error();
            Fail(e.kind, e.text);
            return true;
        }
        texture_ = decoder_->TakeTexture();
        texture_->name = PictureName(address_);
        // The decoder goes before the bytes it was built from, here as in Fail.
        decoder_.reset();
        bytes_ = {};
        stage_ = Stage::Done;
    }
    return done();
}

bool PictureRequest::Finish() {
    while (!done()) {
        const Stage before = stage_;
        // One Step reads a single piece, hence the loop; the hour simply stands for no limit.
        Step(std::chrono::hours(1));
        // Downloads advance only in the web client's own frames, which do not run in here, so
        // going on would loop forever.
        if (stage_ == before && stage_ == Stage::Downloading) break;
    }
    return done();
}

PictureLoader& PictureLoader::Of(World& world) {
    if (auto* loader = world.FindService<PictureLoader>()) return *loader;
    return world.AddService(std::make_unique<PictureLoader>(world));
}

std::shared_ptr<PictureRequest> PictureLoader::Load(std::string_view address, PictureLoadOptions options) {
    return Load(ParsePictureAddress(address), options);
}

std::shared_ptr<PictureRequest> PictureLoader::Load(const PictureAddress& address,
                                                    PictureLoadOptions options) {
    auto request = std::make_shared<PictureRequest>(address, options);
    if (!request->done() && address.isWeb()) {
        WebRequestOptions web = WebClient::Of(world_).defaults();
        // The picture's size limit replaces the client's default, so files and downloads obey the
        // same cap.
        web.maxBytes = static_cast<std::int64_t>(options.maxBytes);
        request->download_ = WebClient::Of(world_).Fetch(address.url, web);
    }
    // A bad address or unopenable file is done by now and is not queued. A download that failed at
    // once is queued, and the next Step reports it.
    if (!request->done()) active_.push_back(request);
    return request;
}

std::shared_ptr<PictureRequest> PictureLoader::Shared(const std::string& address) {
    auto it = shared_.find(address);
    if (it != shared_.end()) return it->second;
    auto request = Load(address);
    // The map owns the request, so a failed one is also handed out again, without a new try, until
    // Forget.
    shared_[address] = request;
    return request;
}

void PictureLoader::BeginFrame() {
    // Finished and abandoned requests go first, so they take no share of the budget.
    std::erase_if(active_, [](const std::weak_ptr<PictureRequest>& w) {
        auto r = w.lock();
        return !r || r->done();
    });
    if (active_.empty()) return;
    const auto until = Clock::now() + frameBudget;
    // With 8 ms and four requests each gets 2 ms. The list is not empty here, so the division is
    // valid.
    const auto share = frameBudget / static_cast<long>(active_.size());
    for (const auto& weak : active_) {
        // A step can overrun its share, for instance on a slow read; once the budget is gone the
        // rest wait for a later frame.
        if (Clock::now() >= until) break;
        if (auto r = weak.lock()) r->Step(share);
    }
}

void PictureLoader::LogFailure(Log& log, const PictureRequest& request, const SceneObject* context) {
    const PictureError& e = request.error();
    const std::string address = Log::Printable(request.address().text);
    if (IsSourceError(e.kind)) {
        log.Warning("Probably this is wrong external source: " + address, context);
        log.Info(
            "DON'T FORGET: the path should starts from 'http://'(for online image) or from 'file://'(for "
            "local)",
            context);
        log.Info(Log::Printable(e.text), context);
    } else {
        log.Warning(
            "The file at " + address + " is not a picture that can be opened: " + Log::Printable(e.text),
            context);
    }
}

void WaitForPicture::await_suspend(FrameRoutine::Handle h) const {
    // The condition holds its own reference, which keeps the request alive while it is waited for.
    // It is not null: await_ready returns true for a null request, so the routine does not
    // suspend.
    std::shared_ptr<PictureRequest> r = request;
    WaitUntil until([r] { return r->done(); });
    until.await_suspend(h);
}

}  // namespace tessaro
