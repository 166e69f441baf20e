/*
 * Joins web addresses from a base set by the build and a fixed path; Base() strips trailing
 * slashes first, and the ids in the store links pass through EncodeQueryValue().
 */
#include "frontend/StoreLinks.hpp"

#include "platform/World.hpp"

#ifndef TESSARO_STORE_URL
#define TESSARO_STORE_URL "https://play.google.com"
#endif
#ifndef TESSARO_DEVELOPER_ID
#define TESSARO_DEVELOPER_ID "Tessaro"
#endif
#ifndef TESSARO_SITE_URL
#define TESSARO_SITE_URL "https://tessaro.example"
#endif

namespace tessaro {

namespace {

// The address without a trailing slash, so that the paths below join cleanly.
std::string Base(std::string_view address) {
    while (!address.empty() && address.back() == '/') address.remove_suffix(1);
    return std::string(address);
}

}  // namespace

// Works byte by byte, so a UTF-8 character outside ASCII gives one escape per byte: a space
// becomes %20 and é becomes %C3%A9.
std::string EncodeQueryValue(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : value) {
        // Where char is signed, bytes from 0x80 up are negative; unconverted, c >> 4 would index
        // before the start of kHex.
        auto c = static_cast<unsigned char>(ch);
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        }
    }
    return out;
}

std::string StorePageUrl() {
    return Base(TESSARO_STORE_URL) +
           "/store/apps/details?id=" + EncodeQueryValue(World::Get().app.identifier());
}

std::string MoreGamesUrl() {
    return Base(TESSARO_STORE_URL) + "/store/apps/dev?id=" + EncodeQueryValue(TESSARO_DEVELOPER_ID);
}

std::string PrivacyPolicyUrl() {
    return Base(TESSARO_SITE_URL) + "/privacy-policy/";
}

}  // namespace tessaro
