#pragma once
// Where a picture comes from, read once from what a player typed, a command line or a catalogue:
// a local file (a plain path, relative to the working folder, or a file:// address with %XX
// escapes), or an http:// or https:// address. Everything that loads a picture takes one of these,
// so the scheme of an address is looked at in this one place.
#include <string>
#include <string_view>

namespace tessaro {

enum class PictureSource { Invalid, File, Http, Https };

struct PictureAddress {
    PictureSource source = PictureSource::Invalid;
    std::string text;     // as given (trimmed): for messages
    std::string path;     // File: the local path, escapes decoded, absolute
    std::string url;      // Http, Https: the address to fetch
    std::string problem;  // Invalid: why

    bool isFile() const { return source == PictureSource::File; }
    bool isWeb() const { return source == PictureSource::Http || source == PictureSource::Https; }
    bool valid() const { return source != PictureSource::Invalid; }
};

// Reads an address. "http://", "https://" and "file://" are recognised in any letter case; any
// other "name://" beginning is refused; everything else is a file path taken as it is written
// (so '#', '?' and '%' in file names stay what they are).
PictureAddress ParsePictureAddress(std::string_view typed);
// The address of a local file named by a path the program made itself (never read as an address).
PictureAddress FileAddress(const std::string& path);

// The name a picture from this address gets: its file name without folders, query, fragment or
// extension ("http://host/pics/lake.png?x=1" gives "lake", "/tmp/a#1.png" gives "a#1").
std::string PictureName(const PictureAddress& address);

}  // namespace tessaro
