// PuzzleController: the stored progress of a puzzle in the preference store.
//
// Entry K (the save key): the ids of the pieces at home, each followed by "|" ("0|3|4|").
// Entry K + "_Positions": one record per loose piece in the moved list's order,
// "id/x/y/z/angle|", the world position and the z angle (0 up to 360) of the world rotation.
// Numbers are written in the current locale's separators and read back whatever the locale is
// now (platform/NumberText.hpp).
// Entries K + "_Tray" and K + "_Filter": the tray's slots and the filter chosen (PieceTray.hpp,
// PieceFilter.hpp); a game stored without them has an empty tray and shows all pieces.
//
// Stored text that does not parse is never trusted: a part or record that is not a number, has
// too few fields, names an id outside the table or one already restored, or places a piece beyond
// any table the game lays out, is skipped with a warning that names the key, and the rest is
// restored. A piece that neither entry restores is loose: it is scattered as in a new game, never
// counted home.
#include <cmath>
#include <string_view>

#include "engine/PuzzleController.hpp"
#include "platform/NumberText.hpp"
#include "platform/SceneObject.hpp"
#include "platform/World.hpp"

namespace tessaro {

namespace {
constexpr std::string_view kPositionsSuffix = "_Positions";
constexpr const char* kTraySuffix = "_Tray";
constexpr const char* kFilterSuffix = "_Filter";
// Farther from the world origin than any table reaches: the largest picture at the fewest pixels
// per unit is under 2,000 units wide, with its heaps beside it.
constexpr float kTableReach = 100'000.f;

// Calls fn for every part before each '|' (the remainder after the last one is returned).
template <class Fn>
std::string_view ForEachPart(std::string_view text, char separator, Fn&& fn) {
    size_t start = 0;
    for (size_t bar = text.find(separator); bar != std::string_view::npos;
         bar = text.find(separator, start)) {
        fn(text.substr(start, bar - start));
        start = bar + 1;
    }
    return text.substr(start);
}

std::string Quoted(std::string_view part) {
    std::string s = "\"";
    s.append(part.substr(0, 64));
    if (part.size() > 64) s += "...";
    s += '"';
    return s;
}
}  // namespace

void PuzzleController::SaveProgress(const std::string& _saveKey) {
    PrefStore& prefs = world().prefs();
    const size_t n = pieces.size();
    std::vector<char> loose(n, 0);
    for (int id : movedPieces)
        if (id >= 0 && static_cast<size_t>(id) < n) loose[static_cast<size_t>(id)] = 1;

    std::string home;
    home.reserve(n * 5);
    for (size_t i = 0; i < n; ++i) {
        if (loose[i]) continue;
        numbertext::AppendInt(home, static_cast<int>(i));
        home += '|';
    }
    prefs.SetString(_saveKey, home);
    if (!enablePositionSaving) return;
    // The tray beside the other entries (older games have none; an empty, shown tray writes none).
    if (tray_.empty() && !tray_.hidden)
        prefs.DeleteKey(_saveKey + kTraySuffix);
    else
        prefs.SetString(_saveKey + kTraySuffix, tray_.ToText());
    // The filter likewise: none chosen writes none.
    if (filter_.active())
        prefs.SetString(_saveKey + kFilterSuffix, filter_.ToText());
    else
        prefs.DeleteKey(_saveKey + kFilterSuffix);

    const numbertext::Separators separators = numbertext::Separators::Current();
    std::string positions;
    positions.reserve(movedPieces.size() * 40);
    for (int id : movedPieces) {
        const PuzzlePiece& piece = pieces[static_cast<size_t>(id)];
        Transform* t = piece.transform.get();
        if (!t) continue;
        const Vec3 p = t->position();
        numbertext::AppendInt(positions, id);
        for (float v : {p.x, p.y, p.z, t->eulerAngles().z}) {
            positions += '/';
            numbertext::AppendFloat(positions, v, separators);
        }
        positions += '|';
    }
    prefs.SetString(_saveKey + std::string(kPositionsSuffix), positions);
}

void PuzzleController::LoadProgress(const std::string& _saveKey) {
    PrefStore& prefs = world().prefs();
    if (!prefs.HasKey(_saveKey)) {
        world().log.Info("No saved data found for: <i>" + _saveKey + "</i>", &sceneObject());
        return;
    }
    std::vector<char> seen(pieces.size(), 0);
    LoadHomeList(_saveKey, seen);

    const std::string positionsKey = _saveKey + std::string(kPositionsSuffix);
    if (!enablePositionSaving || !prefs.HasKey(positionsKey)) return;
    LoadPositions(positionsKey, seen);
    currentPiece = -1;
    // Every piece is in one entry or the other; one whose record was unreadable is lost, so it
    // goes back to the heap rather than counting as placed.
    std::vector<int> lost;
    for (size_t i = 0; i < seen.size(); ++i)
        if (!seen[i]) lost.push_back(static_cast<int>(i));
    if (!lost.empty()) DecomposePuzzle(true, &lost);
    LoadTray(_saveKey + kTraySuffix);
    // The table's groups as they were joined: their pieces lie as the join left them. (The pass
    // below joins what overlaps and fits; it would miss pairs whose knobs move their images off
    // their origins by more than the join's distance.)
    std::vector<int> onTable;
    for (int id : movedPieces)
        if (!InTray(id) && !GroupOf(id)) onTable.push_back(id);
    JoinAsTheyLie(onTable);
    CreateUngroupedPiecesList();
    LoadFilter(_saveKey + kFilterSuffix);
    Invoke("TryToClampAllGroups", 0.01f, [this] { TryToClampAllGroups(); });
}

void PuzzleController::LoadHomeList(const std::string& key, std::vector<char>& seen) {
    const std::string text = world().prefs().GetString(key);
    auto skip = [&](std::string_view part, const char* why) {
        world().log.Warning("Skipped a stored piece under \"" + key + "\" (" + why + "): " + Quoted(part),
                            &sceneObject());
    };
    const std::string_view rest = ForEachPart(text, '|', [&](std::string_view part) {
        const std::optional<int> id = numbertext::ParseInt(part);
        if (!id) return skip(part, "not a piece number");
        if (*id < 0 || static_cast<size_t>(*id) >= pieces.size()) return skip(part, "no such piece");
        if (seen[static_cast<size_t>(*id)]) return skip(part, "piece listed twice");
        seen[static_cast<size_t>(*id)] = 1;
        ReturnPiece(*id, 0.f);
    });
    // Every part ends with a bar; text after the last one is a cut-off record.
    if (!rest.empty()) skip(rest, "incomplete");
}

void PuzzleController::LoadPositions(const std::string& key, std::vector<char>& seen) {
    const std::string text = world().prefs().GetString(key);
    const size_t needed = randomizeRotation ? 5 : 4;
    auto skip = [&](std::string_view record, const char* why) {
        world().log.Warning(
            "Skipped a stored piece position under \"" + key + "\" (" + why + "): " + Quoted(record),
            &sceneObject());
    };
    const std::string_view rest = ForEachPart(text, '|', [&](std::string_view record) {
        std::string_view fields[5];
        size_t count = 0;
        const std::string_view last = ForEachPart(record, '/', [&](std::string_view f) {
            if (count < 5) fields[count] = f;
            ++count;
        });
        if (count < 5) fields[count] = last;
        ++count;
        if (count < needed) return skip(record, "too few fields");

        const std::optional<int> id = numbertext::ParseInt(fields[0]);
        if (!id) return skip(record, "not a piece number");
        if (*id < 0 || static_cast<size_t>(*id) >= pieces.size()) return skip(record, "no such piece");
        if (seen[static_cast<size_t>(*id)]) return skip(record, "piece listed twice");
        float values[4] = {0.f, 0.f, 0.f, 0.f};
        for (size_t f = 1; f < needed; ++f) {
            const std::optional<float> v = numbertext::ParseStoredFloat(fields[f]);
            if (!v) return skip(record, "not a number");
            const float reach = f == 4 ? 360.f : kTableReach;
            if (std::fabs(*v) > reach)
                return skip(record, f == 4 ? "angle out of range" : "beyond the table");
            values[f - 1] = *v;
        }
        seen[static_cast<size_t>(*id)] = 1;

        currentPiece = *id;
        MovePiece(*id, {values[0], values[1], values[2]}, false, 0.f);
        Transform* t = pieces[static_cast<size_t>(*id)].transform.get();
        if (randomizeRotation && t) {
            // On top of the current rotation, as stored: a flat piece ends at the stored angle.
            const Vec3 e = t->eulerAngles();
            t->Rotate({e.x, e.y, values[3]});
        }
    });
    if (!rest.empty()) skip(rest, "incomplete");
}

void PuzzleController::ResetProgress(const std::string& _saveKey) {
    StopAllRoutines();
    PrefStore& prefs = world().prefs();
    prefs.SetString(_saveKey, "");
    prefs.DeleteKey(_saveKey + std::string(kPositionsSuffix));
    prefs.DeleteKey(_saveKey + kTraySuffix);
    prefs.DeleteKey(_saveKey + kFilterSuffix);
    SetFilter({});
    for (int id : std::vector<int>(tray_.ids())) LeaveTray(id);
    tray_ = PieceTray();
    state = PuzzleState::None;
    currentPiece = -1;
    currentObject.reset();
    ungroupedPieces.clear();
    movedPieces.clear();
    overlappedPieces.clear();
    Transform& root = transform();
    for (PuzzlePiece& p : pieces) {
        Transform* t = p.transform.get();
        if (!t) continue;
        // Every piece goes home, so no group is left.
        if (Transform* parent = t->parent(); parent && parent != &root)
            if (PuzzlePieceGroup* group = parent->sceneObject().GetComponent<PuzzlePieceGroup>()) {
                group->puzzlePieces.clear();
                world().Destroy(&group->sceneObject());
            }
        t->SetParent(&root, true);
        t->SetLocalPosition(p.startPosition);
        t->SetLocalRotation(p.startRotation);
    }
}

}  // namespace tessaro
