/*
 * Checks the wording the editor shows in its help card and notices. Counts are compared with whole
 * Russian phrases, since the noun changes its form with the number. The card's lines are measured
 * in characters, then joined into one text that is searched for the keys. The last test feeds ids
 * of several shapes to the history notice and looks for the placeholder in place of the bad ones.
 */
#include "app/help_card_text.h"

#include <gtest/gtest.h>

#include <string>

namespace mapedit::testing {
namespace {

// Characters as the screen shows them: UTF-8 continuation bytes do not count.
std::size_t Characters(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) {
        // The top two bits of a continuation byte are 10, so each character is counted once, at
        // its first byte: "←" takes three bytes and adds 1.
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return count;
}

TEST(HelpCardText, CountsTakeTheRightFormOfTheWord) {
    // The last digit picks the form, except that 11 to 14 take the form of 5. So 21 and 101 go
    // with 1, while 111 and 112 go with 11 and 12.
    const std::pair<int, std::string> cases[] = {
        {0, "0 клеток"},     {1, "1 клетка"},     {2, "2 клетки"},         {4, "4 клетки"},
        {5, "5 клеток"},     {11, "11 клеток"},   {12, "12 клеток"},       {14, "14 клеток"},
        {21, "21 клетка"},   {22, "22 клетки"},   {25, "25 клеток"},       {101, "101 клетка"},
        {111, "111 клеток"}, {112, "112 клеток"}, {10240, "10240 клеток"}, {1001, "1001 клетка"},
    };
    for (const auto& [count, text] : cases) {
        EXPECT_EQ(CellCount(count), text);
    }
    EXPECT_EQ(PastedNotice(3), "Вставлено: 3 клетки");
    EXPECT_EQ(LevelBesideNotice(64, 40), "В папке есть карта 64 × 40: её откроет Esc → «Загрузить "
                                         "карту»");
}

// The card fits the map view and names every key and button the editor answers to.
TEST(HelpCardText, CardFitsTheViewAndNamesEveryKey) {
    const auto lines = HelpCardLines();
    EXPECT_LE(lines.size(), 28u);
    std::string all;
    for (const THelpLine& line : lines) {
        if (line.Kind == THelpLineKind::Entry) {
            EXPECT_LE(Characters(line.Keys), 36u) << line.Keys;
            EXPECT_LE(Characters(line.Action), 80u) << line.Action;
        } else {
            EXPECT_LE(Characters(line.Keys), 120u) << line.Keys;
        }
        // The newline ends each line and lets the search for the fill and pick keys below demand
        // that a key starts its line.
        all += std::string(line.Keys) + " | " + std::string(line.Action) + "\n";
    }
    for (const std::string_view key : {"←",
                                       "H L K J",
                                       "Z",
                                       "Пробел",
                                       "X",
                                       "Enter",
                                       "Esc",
                                       "Tab",
                                       "Ctrl+Z",
                                       "Ctrl+Y",
                                       "Ctrl+Shift+Z",
                                       "F1",
                                       "Левая",
                                       "Правая",
                                       "Средняя",
                                       "палитры",
                                       "Shift + стрелки",
                                       "Ctrl+C",
                                       "Ctrl+X",
                                       "Ctrl+V",
                                       "Delete",
                                       "Shift + левая",
                                       "Shift + правая",
                                       "Ctrl + левая"}) {
        EXPECT_NE(all.find(key), std::string::npos) << key;
    }
    // These two must be the whole key column of an entry, between a line start and the separator.
    for (const std::string_view key : {FillKeyName, PickKeyName}) {
        EXPECT_NE(all.find(std::string("\n").append(key).append(" | ")), std::string::npos) << key;
    }
}

// Only an id that looks like one reaches the screen.
TEST(HelpCardText, HistoryNoticeShowsOnlyAPlainId) {
    EXPECT_EQ(KeptInHistoryNotice("17"), "Прежняя карта сохранена в истории. Вернуть: maptool "
                                         "history, затем maptool restore 17");
    // In turn: empty, a terminal escape sequence, a space inside, a NUL inside and 30 digits. The
    // NUL case needs its explicit length of 2, or the view would end before the NUL.
    const std::string_view ids[] = {"", "1\x1b[2J", "1 2", std::string_view("1\0", 2),
                                    "123456789012345678901234567890"};
    for (const std::string_view id : ids) {
        EXPECT_NE(KeptInHistoryNotice(id).find("restore <номер>"), std::string::npos);
    }
}

} // namespace
} // namespace mapedit::testing
