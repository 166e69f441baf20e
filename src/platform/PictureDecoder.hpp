#pragma once
// Decoding PNG (libpng) and JPEG (libjpeg-turbo) files held in memory into textures, with the
// limits every picture of the game goes through:
//
// - a picture beyond `maxPixels` is refused from its header alone, before any pixel memory is
//   taken;
// - a picture larger than `targetPixels` (or with a side over `maxSide`) is scaled down while it
//   is decoded: JPEG by the decoder's own factors (7/8 ... 1/8), PNG by averaging k × k blocks of
//   rows as they come, so the full-size picture never exists in memory;
// - pixels are decoded straight into the texture's storage (bottom row first), never copied;
// - a texture that cannot be allocated is a failure with a message, not the end of the program.
//
// PictureDecoder works in steps, so that a large picture does not hold up a frame: each Step
// decodes until its time budget is spent (the pixels' memory is taken in a step of its own).
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/Texture.hpp"

namespace tessaro {

// What went wrong with a picture, from its address to its last pixel. Callers act on the kind;
// the text is for people and names what is wrong with the input.
enum class PictureErrorKind {
    None,
    BadAddress,      // neither a file path nor a file://, http:// or https:// address
    NotFound,        // no file of that name
    NotRegularFile,  // a folder, a named pipe, a device or a socket
    ReadFailed,      // the file system refused the file (permissions, I/O)
    TooLarge,        // more bytes than a picture file may have
    Network,         // no answer: refused, unreachable, timed out
    Http,            // the server answered with an error status
    NotAPicture,     // neither PNG nor JPEG
    Damaged,         // a PNG or JPEG that does not decode
    TooManyPixels,   // beyond the hard pixel cap: refused before decoding
    OutOfMemory,     // the pixels could not be allocated
};

struct PictureError {
    PictureErrorKind kind = PictureErrorKind::None;
    std::string text;
    explicit operator bool() const { return kind != PictureErrorKind::None; }
};

// True for the failures of getting the bytes (address, file, network, server), false for those of
// the bytes themselves.
bool IsSourceError(PictureErrorKind kind);

struct DecodeLimits {
    // Larger pictures are scaled down while they are decoded: more than the cut and the largest
    // zoom can use.
    std::int64_t targetPixels = 24'000'000;
    // Larger pictures are refused before decoding.
    std::int64_t maxPixels = 150'000'000;
    int maxSide = Texture::kMaxSide;
    // True: a JPEG that even its decoder's smallest scale (1/8) leaves over the target is refused.
    // False: the target is a wish (previews), and the smallest scale is taken.
    bool targetIsHard = true;
};

enum class PictureFormat { Unknown, Png, Jpeg };

// The format the first bytes announce.
PictureFormat SniffPictureFormat(std::span<const std::uint8_t> bytes);

class PictureDecoder {
  public:
    // Reads the header of `bytes` and chooses the decoded size; `bytes` must stay alive and
    // unchanged until the decoder is done. A refusal from the header shows in error() at once.
    explicit PictureDecoder(std::span<const std::uint8_t> bytes, DecodeLimits limits = {});
    ~PictureDecoder();
    PictureDecoder(const PictureDecoder&) = delete;
    PictureDecoder& operator=(const PictureDecoder&) = delete;

    // Decodes until `budget` is spent or the picture is finished. True once done.
    bool Step(std::chrono::steady_clock::duration budget);
    bool done() const { return done_; }

    const PictureError& error() const { return error_; }
    // The finished texture (applied), once; nullptr before, on failure and after the first take.
    std::shared_ptr<Texture> TakeTexture();

    PictureFormat format() const { return format_; }
    int sourceWidth() const { return sourceWidth_; }
    int sourceHeight() const { return sourceHeight_; }
    // The size of the texture being made.
    int width() const { return width_; }
    int height() const { return height_; }
    // Rows finished so far, 0 to 1.
    float progress() const;

  private:
    struct Png;
    struct Jpeg;
    void Fail(PictureErrorKind kind, std::string text);
    bool Allocate();
    void StartJpeg(const DecodeLimits& limits);
    void StartPng(const DecodeLimits& limits);
    void StepJpeg(std::chrono::steady_clock::time_point until);
    void StepPng(std::chrono::steady_clock::time_point until);

    std::span<const std::uint8_t> bytes_;
    PictureFormat format_ = PictureFormat::Unknown;
    int sourceWidth_ = 0, sourceHeight_ = 0;
    int width_ = 0, height_ = 0;
    bool done_ = false;
    PictureError error_;
    std::shared_ptr<Texture> texture_;
    std::unique_ptr<Png> png_;
    std::unique_ptr<Jpeg> jpeg_;
};

struct DecodedPicture {
    std::shared_ptr<Texture> texture;
    PictureError error;
};

// Decodes in one call (no time budget).
DecodedPicture DecodePicture(std::span<const std::uint8_t> bytes, DecodeLimits limits = {});

}  // namespace tessaro
