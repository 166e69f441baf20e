/*
 * Turns the catalogue's JSON text into checked puzzle entries and a list of problems a person can
 * act on. LoadCatalogue reads the file and hands its bytes to ParseCatalogue, which parses them
 * through TrackingSax, so that the lines of the entries' keys are known beside the finished
 * document. This works because CountingIterator notes in a shared LineTracker how far the parser
 * has read. Text that is too large, invalid or without a puzzle list yields no entries; past that
 * point a fault costs only the entry it stands in.
 */
#include "scenes/Catalogue.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/Files.hpp"
#include "platform/World.hpp"

namespace tessaro::scenes {

using nlohmann::json;

namespace {

// Walks the text and remembers, for every key of every entry, the line it stands on.
struct LineTracker {
    const char* begin;
    // One past the furthest character read so far; it moves forward only, whichever copy of the
    // iterator does the reading.
    const char* furthest;
    std::vector<size_t> lineStarts;

    explicit LineTracker(std::string_view text) : begin(text.data()), furthest(text.data()) {
        lineStarts.push_back(0);
        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\n') lineStarts.push_back(i + 1);
    }
    int LineAt(size_t offset) const {
        auto it = std::upper_bound(lineStarts.begin(), lineStarts.end(), offset);
        return static_cast<int>(it - lineStarts.begin());
    }
    int CurrentLine() const {
        size_t read = static_cast<size_t>(furthest - begin);
        return LineAt(read > 0 ? read - 1 : 0);
    }
};

// A character iterator that reports how far the parser has read.
struct CountingIterator {
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;
    const char* p = nullptr;
    // Copies of the iterator share this pointer. The parser works on its own copies, so a count
    // kept in the iterator itself would not reach the caller.
    LineTracker* tracker = nullptr;
    reference operator*() const {
        if (p + 1 > tracker->furthest) tracker->furthest = p + 1;
        return *p;
    }
    CountingIterator& operator++() {
        ++p;
        return *this;
    }
    CountingIterator operator++(int) {
        CountingIterator old = *this;
        ++p;
        return old;
    }
    bool operator==(const CountingIterator& o) const { return p == o.p; }
    bool operator!=(const CountingIterator& o) const { return p != o.p; }
};

// Builds the document like the library's own DOM parser and notes the line of each key.
class TrackingSax : public nlohmann::detail::json_sax_dom_parser<json> {
  public:
    // The false asks the base class not to throw on parse errors, in keeping with parse_error
    // below, which records the error and ends the parse by returning false.
    TrackingSax(json& document, LineTracker& tracker)
        : json_sax_dom_parser(document, false), tracker_(tracker) {}

    // Advance comes before the push, while the enclosing frame is still on top, so that this
    // object is counted as an element of its parent array.
    bool start_object(std::size_t n) {
        Advance();
        path_.push_back(Frame{false, -1, {}});
        return json_sax_dom_parser::start_object(n);
    }
    bool end_object() {
        path_.pop_back();
        return json_sax_dom_parser::end_object();
    }
    bool start_array(std::size_t n) {
        Advance();
        // From -1, the first element's Advance makes the index 0, and key() adds 1 to get the
        // entry number: the second puzzle has index 1 and is number 2.
        path_.push_back(Frame{true, -1, {}});
        return json_sax_dom_parser::start_array(n);
    }
    bool end_array() {
        path_.pop_back();
        return json_sax_dom_parser::end_array();
    }
    // The parser calls this once it has read the key's closing quote and before it looks for the
    // colon, so CurrentLine is the key's own line. For a key repeated in one object the last line
    // wins, as the last value does in the document.
    bool key(std::string& k) {
        if (!path_.empty()) path_.back().key = k;
        // Entry keys: path is [root object, "puzzles" array, entry object].
        if (path_.size() == 3 && path_[1].isArray)
            entryKeyLines[{path_[1].index + 1, k}] = tracker_.CurrentLine();
        if (path_.size() == 1) rootKeyLines[k] = tracker_.CurrentLine();
        return json_sax_dom_parser::key(k);
    }
    bool null() { return Value(json_sax_dom_parser::null()); }
    bool boolean(bool v) { return Value(json_sax_dom_parser::boolean(v)); }
    bool number_integer(json::number_integer_t v) { return Value(json_sax_dom_parser::number_integer(v)); }
    bool number_unsigned(json::number_unsigned_t v) { return Value(json_sax_dom_parser::number_unsigned(v)); }
    bool number_float(json::number_float_t v, const std::string& s) {
        return Value(json_sax_dom_parser::number_float(v, s));
    }
    bool string(std::string& v) { return Value(json_sax_dom_parser::string(v)); }
    bool binary(json::binary_t& v) { return Value(json_sax_dom_parser::binary(v)); }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) {
        // The position counts characters read, so the character that caused the error lies one
        // before it.
        errorLine = tracker_.LineAt(position > 0 ? position - 1 : 0);
        errorText = ex.what();
        return false;
    }

    std::map<std::pair<int, std::string>, int> entryKeyLines;  // (entry number from 1, key) -> line
    std::map<std::string, int> rootKeyLines;
    int errorLine = 0;
    std::string errorText;

  private:
    struct Frame {
        bool isArray;
        int index;
        std::string key;
    };
    // Array elements are numbered as they start (scalars here, objects and arrays above).
    bool Value(bool r) {
        // The base class has already stored the value, as its call is the argument. Its result is
        // passed on because false would stop the parser.
        Advance();
        return r;
    }
    void Advance() {
        // Members of an object are told apart by key, so nothing is counted when the innermost
        // frame is an object.
        if (!path_.empty() && path_.back().isArray) ++path_.back().index;
    }
    LineTracker& tracker_;
    std::vector<Frame> path_;
};

bool ValidName(const std::string& s) {
    if (s.empty() || s.size() > 64) return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-';
    });
}

// Checked part by part, so dots are refused only as a whole part: "a/../b" fails while "a..b/c"
// passes. An empty part, as in "a//b", fails too.
bool ValidRelativePath(const std::string& s) {
    if (s.empty() || s.size() > 255 || s.front() == '/' || s.find('\\') != std::string::npos) return false;
    std::stringstream ss(s);
    std::string part;
    while (std::getline(ss, part, '/'))
        if (part.empty() || part == ".." || part == ".") return false;
    // getline gives no empty last part for text ending in '/': "pictures/" yields just "pictures",
    // so the end needs a test of its own.
    return s.back() != '/';
}

}  // namespace

Catalogue ParseCatalogue(std::string_view text, const std::string& fileName) {
    Catalogue out;
    if (text.size() > kMaxCatalogueBytes) {
        out.problems.push_back(fileName + ": the catalogue is " + std::to_string(text.size()) +
                               " bytes, more than the limit of " + std::to_string(kMaxCatalogueBytes) +
                               "; no puzzles were read");
        return out;
    }
    LineTracker tracker(text);
    json root;
    TrackingSax sax(root, tracker);
    CountingIterator first{text.data(), &tracker}, last{text.data() + text.size(), &tracker};
    bool ok = json::sax_parse(first, last, &sax);
    if (!ok) {
        std::string why = sax.errorText;
        // Keep the library's explanation but drop its own position prefix.
        if (auto pos = why.find("syntax error"); pos != std::string::npos) why = why.substr(pos);
        out.problems.push_back(fileName + ":" + std::to_string(sax.errorLine) +
                               ": the catalogue is not valid JSON (" + why + "); no puzzles were read");
        return out;
    }
    if (!root.is_object() || !root.contains("puzzles") || !root["puzzles"].is_array()) {
        int line = sax.rootKeyLines.count("puzzles") ? sax.rootKeyLines["puzzles"] : 1;
        out.problems.push_back(fileName + ":" + std::to_string(line) +
                               ": field 'puzzles' must be a list of puzzles; no puzzles were read");
        return out;
    }
    const json& list = root["puzzles"];
    int number = 0;
    for (const json& e : list) {
        ++number;
        // Left-out entries count towards the limit as well. With 500 allowed, the 501st adds one
        // message and ends the loop.
        if (number > kMaxCatalogueEntries) {
            out.problems.push_back(fileName + ": more than " + std::to_string(kMaxCatalogueEntries) +
                                   " puzzles; the rest were left out");
            break;
        }
        auto lineOf = [&](const std::string& key) {
            auto it = sax.entryKeyLines.find({number, key});
            if (it != sax.entryKeyLines.end()) return it->second;
            // A missing field: the line of the entry's first key.
            for (auto& [k, line] : sax.entryKeyLines)
                if (k.first == number) return line;
            // An entry written as {} has no keys on record to point at.
            return 1;
        };
        std::string problem;
        // Keeps the first problem only, so an entry with several faults gives one message. The
        // checks may run on after a failure, because the entry is dropped at the end once problem
        // is set.
        auto fail = [&](const std::string& key, const std::string& what) {
            if (problem.empty())
                problem = fileName + ":" + std::to_string(lineOf(key)) + ": field '" + key + "' of puzzle " +
                          std::to_string(number) + " " + what + "; the puzzle was left out";
        };
        if (!e.is_object()) {
            problem = fileName + ": puzzle " + std::to_string(number) + " is not an object; it was left out";
            out.problems.push_back(problem);
            continue;
        }
        CatalogueEntry c;
        auto getString = [&](const char* key, std::string& dst, bool required) {
            if (!e.contains(key)) {
                if (required) fail(key, "is missing");
                return;
            }
            if (!e[key].is_string()) return fail(key, "must be text");
            dst = e[key].get<std::string>();
        };
        // Compares as double, which holds every int exactly, and tests the range before the cast,
        // so the cast cannot overflow. With 2 to 35, 4.0 passes as 4, while 4.5 and 36 fail. An
        // absent key leaves the default from CatalogueEntry.
        auto getInt = [&](const char* key, int& dst, long long lo, long long hi) {
            if (!e.contains(key)) return;
            const json& v = e[key];
            double d = v.is_number() ? v.get<double>() : std::nan("");
            if (!v.is_number() || std::floor(d) != d || d < static_cast<double>(lo) ||
                d > static_cast<double>(hi))
                return fail(
                    key, "must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
            dst = static_cast<int>(d);
        };
        auto getFloat = [&](const char* key, float& dst, double lo, double hi) {
            if (!e.contains(key)) return;
            const json& v = e[key];
            if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < lo ||
                v.get<double>() > hi) {
                // A stream prints the bounds briefly, as "0 to 86400"; std::to_string would write
                // "0.000000".
                std::ostringstream range;
                range << "must be a number from " << lo << " to " << hi;
                return fail(key, range.str());
            }
            dst = static_cast<float>(v.get<double>());
        };
        auto getBool = [&](const char* key, bool& dst) {
            if (!e.contains(key)) return;
            if (!e[key].is_boolean()) return fail(key, "must be true or false");
            dst = e[key].get<bool>();
        };
        getString("name", c.name, true);
        if (problem.empty() && !ValidName(c.name))
            fail("name", "must be 1 to 64 letters, digits, '_' or '-'");
        getString("title", c.title, false);
        if (c.title.empty()) c.title = c.name;
        getString("picture", c.picture, true);
        if (problem.empty() && !ValidRelativePath(c.picture))
            fail("picture", "must be a path below the asset folder (no '..', no leading '/')");
        getString("preview", c.preview, false);
        if (problem.empty() && !c.preview.empty() && !ValidRelativePath(c.preview))
            fail("preview", "must be a path below the asset folder (no '..', no leading '/')");
        // The fallback needs no check of its own, as the picture's path has been through the same
        // one.
        if (c.preview.empty()) c.preview = c.picture;
        getInt("cols", c.cols, 2, 35);
        getInt("rows", c.rows, 2, 35);
        getFloat("timeLimit", c.timeLimit, 0.0, 86400.0);
        getInt("hintLimit", c.hintLimit, -1, 1000);
        getFloat("backgroundTransparency", c.backgroundTransparency, 0.0, 1.0);
        getBool("rotation", c.rotation);
        getBool("invertedRules", c.invertedRules);
        getInt("seed", c.seed, -2147483647LL - 1, 2147483647LL);
        // Only accepted entries are compared, so the name of a left-out entry stays free for a
        // later one.
        if (problem.empty())
            for (const CatalogueEntry& other : out.entries)
                if (other.name == c.name) fail("name", "repeats the name of an earlier puzzle");
        if (!problem.empty()) {
            out.problems.push_back(problem);
            continue;
        }
        out.entries.push_back(std::move(c));
    }
    return out;
}

Catalogue LoadCatalogue(const std::string& path) {
    Catalogue out;
    // Without a World there is no log, and the problems reach the caller in the result alone.
    Log* log = World::Exists() ? &World::Get().log : nullptr;
    // Only a regular file is read: a named pipe would hold the game up, a folder has no size.
    std::vector<std::uint8_t> bytes;
    FileProblem problem = FileProblem::None;
    std::string why;
    if (ReadRegularFile(path, kMaxCatalogueBytes, bytes, &problem, &why)) {
        out =
            ParseCatalogue(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), path);
    } else if (problem == FileProblem::TooLarge) {
        std::error_code ec;
        // Asked only for the message; the error_code form does not throw if the file has gone in
        // the meantime.
        const auto size = std::filesystem::file_size(path, ec);
        out.problems.push_back(path + ": the catalogue is " + std::to_string(size) +
                               " bytes, more than the limit of " + std::to_string(kMaxCatalogueBytes) +
                               "; no puzzles were read");
    } else {
        out.problems.push_back(path + ": the catalogue cannot be read (" + why +
                               "); no puzzles are available");
    }
    if (log)
        for (const std::string& p : out.problems) log->Warning(p);
    return out;
}

}  // namespace tessaro::scenes
