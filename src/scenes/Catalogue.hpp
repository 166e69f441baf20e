#pragma once
// The catalogue of built-in puzzles: a JSON file beside the game that a person edits.
//
//   { "puzzles": [ { "name": "meadow", "title": "Spring meadow", "picture": "pictures/meadow.jpg",
//                    "preview": "previews/meadow.jpg", "cols": 4, "rows": 3, "timeLimit": 0,
//                    "hintLimit": 3, "backgroundTransparency": 0.1, "rotation": false,
//                    "invertedRules": false, "seed": 101 } ] }
//
// A malformed entry is left out with one message naming the file, the line and the field; the game
// starts with the entries it could read. Pictures are paths below the asset folder.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro::scenes {

struct CatalogueEntry {
    std::string name;   // object and key names are built from it: letters, digits, '_' and '-'
    std::string title;  // shown on the selection screen
    std::string picture;
    std::string preview;
    int cols = 4;
    int rows = 3;
    float timeLimit = 0.f;  // seconds; 0 for none
    int hintLimit = -1;     // negative: never runs out
    float backgroundTransparency = 0.1f;
    bool rotation = false;
    bool invertedRules = false;
    int seed = 1;
};

struct Catalogue {
    std::vector<CatalogueEntry> entries;
    std::vector<std::string> problems;  // one line each, as logged
};

// Catalogues larger than this are refused.
inline constexpr std::size_t kMaxCatalogueBytes = 1 << 20;
inline constexpr int kMaxCatalogueEntries = 500;

// Parses catalogue text; `fileName` is only used in messages.
Catalogue ParseCatalogue(std::string_view text, const std::string& fileName);
// Reads and parses a file; problems are also written to the log as warnings.
Catalogue LoadCatalogue(const std::string& path);

}  // namespace tessaro::scenes
