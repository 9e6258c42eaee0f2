#pragma once
#include <span>
#include <string>
#include <string_view>

// The words the editor shows over the map view: the F1 help card and the short notices in its
// corner. Only the text lives here; the map view draws it.

namespace mapedit {

// ---------------------------------------------------------------------------------------------
// The help card

// The keys the region tools answer to besides the ones every editor of this kind has.
constexpr std::string_view FillKeyName = "F";
constexpr std::string_view PickKeyName = "Q";

enum class THelpLineKind {
    Title,   // the card's caption, on a line of its own
    Heading, // a group of entries ("Клавиатура", "Мышь")
    Entry,   // Keys in the left column, Action beside them
    Note,    // a line of text across the card
};

// One line of the help card.
struct THelpLine {
    THelpLineKind Kind;
    std::string_view Keys; // the keys or buttons; the text of a title, heading or note
    std::string_view Action;
};

// The card, top to bottom: every key and mouse action of the editor, at most 28 lines so that it
// fits the 1024 x 640 map view in 13 px text; entries' keys stay within about 36 characters and
// their actions within about 80, so two columns fit the width.
std::span<const THelpLine> HelpCardLines();

// ---------------------------------------------------------------------------------------------
// The notices (about three seconds in a corner of the map view)

// "1 клетка", "2 клетки", "5 клеток", "11 клеток", "21 клетка": the count with its word.
std::string CellCount(int count);

// After "Сохранить карту" succeeded.
std::string SavedNotice();
// After "Загрузить карту" loaded a map of this size.
std::string LoadedNotice(int width, int height);
// After the editor started with the level of the folder it was given.
std::string OpenedAtStartNotice(int width, int height);
// Started without a folder beside a saved level, which it did not open.
std::string LevelBesideNotice(int width, int height);
// The map a new map, a load or leaving threw away was kept in the history; `id` is its id in
// `maptool history` when known (empty otherwise).
std::string KeptInHistoryNotice(std::string_view id);
// After a copy, cut or paste: how many cells it took or changed.
std::string CopiedNotice(int cells);
std::string CutNotice(int cells);
std::string PastedNotice(int cells);
// The first start for this user (no state folder yet).
std::string FirstStartNotice();

} // namespace mapedit
