#include "platform/PictureAddress.hpp"

#include <filesystem>

#include "platform/CaseFreeText.hpp"

namespace tessaro {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string Unescaped(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        int hi = 0, lo = 0;
        // The length test comes first, so a '%' near the end is never read past. An incomplete or
        // non-hex escape such as "%4" or "%zz" is copied as it stands. Decoded output is not
        // scanned again: "%2541" gives "%41", not "A".
        if (s[i] == '%' && i + 2 < s.size() && (hi = HexDigit(s[i + 1])) >= 0 &&
            (lo = HexDigit(s[i + 2])) >= 0) {
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

bool HasControl(std::string_view s) {
    // The cast keeps bytes from 0x80 up, as in UTF-8 text, from counting as negative and so as
    // control characters where char is signed.
    for (char c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
    return false;
}

// "name://" with a name of letters, digits, '+', '-' and '.' (a scheme of some address).
bool HasScheme(std::string_view s) {
    const std::size_t colon = s.find("://");
    if (colon == std::string_view::npos || colon == 0) return false;
    if (!std::isalpha(static_cast<unsigned char>(s[0]))) return false;
    for (std::size_t i = 0; i < colon; ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

PictureAddress Invalid(PictureAddress a, std::string why) {
    a.source = PictureSource::Invalid;
    a.problem = std::move(why);
    return a;
}

PictureAddress FromPath(PictureAddress a, std::string path) {
    if (path.empty()) return Invalid(std::move(a), "the address names no file");
    // A decoded "%00" can put a NUL here, and a C string interface would cut the name short at it.
    if (path.find('\0') != std::string::npos)
        return Invalid(std::move(a), "the file name holds a NUL character");
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    a.source = PictureSource::File;
    // If no absolute form can be had, the path stays as given and the address still counts as a
    // file.
    a.path = ec ? path : absolute.string();
    return a;
}

}  // namespace

PictureAddress ParsePictureAddress(std::string_view typed) {
    auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!typed.empty() && space(typed.front())) typed.remove_prefix(1);
    while (!typed.empty() && space(typed.back())) typed.remove_suffix(1);
    PictureAddress a;
    a.text = std::string(typed);
    if (typed.empty()) return Invalid(std::move(a), "no address was given");

    if (text::StartsWithNoCase(typed, "http://") || text::StartsWithNoCase(typed, "https://")) {
        if (HasControl(typed)) return Invalid(std::move(a), "the address holds control characters");
        a.source = text::StartsWithNoCase(typed, "https://") ? PictureSource::Https : PictureSource::Http;
        const std::size_t hostAt = a.source == PictureSource::Https ? 8 : 7;
        if (typed.size() == hostAt || typed[hostAt] == '/')
            return Invalid(std::move(a), "the address names no server");
        a.url = a.text;
        return a;
    }
    if (text::StartsWithNoCase(typed, "file://")) {
        std::string_view rest = typed.substr(7);
        // Drops the 9 letters of "localhost" but keeps the slash, so "localhost/a.png" becomes
        // "/a.png" and passes the next test.
        if (text::StartsWithNoCase(rest, "localhost/")) rest.remove_prefix(9);
        if (rest.empty() || rest.front() != '/')
            return Invalid(std::move(a),
                           "a file:// address must name a local path (file:///folder/name.png)");
        return FromPath(std::move(a), Unescaped(rest));
    }
    if (HasScheme(typed))
        return Invalid(std::move(a),
                       "only file paths and file://, http:// and https:// addresses are opened");
    return FromPath(std::move(a), std::string(typed));
}

PictureAddress FileAddress(const std::string& path) {
    PictureAddress a;
    a.text = path;
    return FromPath(std::move(a), path);
}

std::string PictureName(const PictureAddress& address) {
    std::string file;
    if (address.isFile()) {
        file = std::filesystem::path(address.path).filename().string();
    } else if (address.isWeb()) {
        std::string_view url = address.url;
        // The query goes first, since a '/' inside it would be taken for the last folder.
        // Unescaping waits until after the split, so "%2F" or "%3F" stays part of the name.
        url = url.substr(0, url.find_first_of("?#"));
        url.remove_prefix(url.find("://") + 3);
        const std::size_t slash = url.find_last_of('/');
        if (slash == std::string_view::npos) return {};  // a server alone names no file
        file = Unescaped(url.substr(slash + 1));
    }
    const std::size_t dot = file.find_last_of('.');
    // Only the last extension goes ("a.tar.gz" gives "a.tar"), and a leading dot is kept, so
    // ".png" does not become empty.
    if (dot != std::string::npos && dot > 0) file.erase(dot);
    return file;
}

}  // namespace tessaro
