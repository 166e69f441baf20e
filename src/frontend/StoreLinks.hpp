#pragma once
// The game's outgoing links. The store's address, the maker's developer id and the maker's web
// site are settings of the build (CMake cache variables TESSARO_STORE_URL, TESSARO_DEVELOPER_ID and
// TESSARO_SITE_URL); the application identifier is the one the platform reports. Query values are
// percent-encoded, so no identifier can change what the address points at.
#include <string>
#include <string_view>

namespace tessaro {

// This game's page in the store: <store>/store/apps/details?id=<application id>.
std::string StorePageUrl();
// The maker's page in the store: <store>/store/apps/dev?id=<developer id>.
std::string MoreGamesUrl();
// <site>/privacy-policy/
std::string PrivacyPolicyUrl();

// Percent-encodes everything but the unreserved characters (letters, digits, - . _ ~).
std::string EncodeQueryValue(std::string_view value);

}  // namespace tessaro
