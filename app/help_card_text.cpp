/*
 * Holds the Russian wording of the help card as a constant table and puts together the short
 * notices. HelpCardLines gives out a view of the table, while each notice function returns a new
 * string. Notices about cells take their count from CellCount and those about a map take its
 * dimensions from Size, so the grammar and the format are each settled in one place. Nothing here
 * keeps state, so the functions can be called in any order.
 */
#include "app/help_card_text.h"

#include <array>

namespace mapedit {

namespace {

using K = THelpLineKind;

// The array takes its length from the entries, so adding one needs no count changed; there are 27
// now, against the limit of 28 that the card's height sets. Titles, headings and notes leave the
// action empty, because the card draws only the first text for those kinds. The order here is the
// order on the card.
constexpr std::array HelpCard = {
    THelpLine{K::Title, "Клавиши и мышь (F1)", ""},
    THelpLine{K::Heading, "Клавиатура", ""},
    THelpLine{K::Entry, "← → ↑ ↓, H L K J, цифры 4 6 8 2",
              "двигать курсор клетки (удерживать); у края вида карта прокручивается"},
    THelpLine{K::Entry, "Z или Пробел (удерживать)",
              "поставить выбранный объект в клетку курсора, если она пуста"},
    THelpLine{K::Entry, "X или Enter (удерживать)", "убрать объект из клетки курсора"},
    THelpLine{K::Entry, FillKeyName, "залить пустую область вокруг курсора выбранным объектом"},
    THelpLine{K::Entry, PickKeyName, "взять объект из клетки курсора: он становится выбранным"},
    THelpLine{K::Entry, "Shift + стрелки",
              "выделить прямоугольник от курсора; Z/Пробел заполняет его, X/Enter стирает"},
    THelpLine{K::Entry, "Ctrl+C, Ctrl+X", "копировать, вырезать выделение"},
    THelpLine{K::Entry, "Ctrl+V", "вставить скопированное: левый верхний угол в клетке курсора"},
    THelpLine{K::Entry, "Delete", "стереть выделение (без него: объект в клетке курсора)"},
    THelpLine{K::Entry, "Ctrl+Z", "отменить последний шаг (удерживать: отменять дальше)"},
    THelpLine{K::Entry, "Ctrl+Y или Ctrl+Shift+Z", "вернуть отменённый шаг"},
    THelpLine{K::Entry, "Tab", "обзор всей карты и обратно"},
    THelpLine{K::Entry, "Esc",
              "меню: новая карта, сохранить, загрузить, выход; Esc в меню: продолжить"},
    THelpLine{K::Heading, "Мышь", ""},
    THelpLine{K::Entry, "Левая кнопка",
              "курсор в клетку; протяжка рисует выбранным объектом по пустым клеткам"},
    THelpLine{K::Entry, "Правая кнопка", "протяжка стирает объекты под указателем"},
    THelpLine{K::Entry, "Средняя кнопка", "взять объект из клетки под указателем"},
    THelpLine{K::Entry, "Shift + левая протяжка",
              "прямоугольник: пустые клетки получают выбранный объект"},
    THelpLine{K::Entry, "Shift + правая протяжка", "прямоугольник: объекты в нём стираются"},
    THelpLine{K::Entry, "Ctrl + левая протяжка", "выделить прямоугольник"},
    THelpLine{K::Entry, "Вкладки 1–3 и ячейки палитры",
              "выбрать объект; справа внизу видно, что будет поставлено"},
    THelpLine{K::Entry, "Щелчок в обзоре (Tab)", "перейти к этой клетке"},
    THelpLine{K::Entry, "Геймпад",
              "крестовина: курсор; A: поставить, B: убрать, X: отмена, Y: возврат, Back: обзор"},
    THelpLine{K::Note,
              "Мазок, прямоугольник, заливка, вырезка и вставка: один шаг Ctrl+Z. "
              "Прежние карты хранит история: maptool history.",
              ""},
    THelpLine{K::Note, "Любая клавиша или щелчок закрывает эту карточку.", ""},
};

// Width comes first: a map 32 cells wide and 20 high reads "32 × 20".
std::string Size(int width, int height) {
    return std::to_string(width) + " × " + std::to_string(height);
}

} // namespace

// The span points at a constant that lives as long as the program, so callers may keep it.
std::span<const THelpLine> HelpCardLines() {
    return HelpCard;
}

// Russian picks the word by the last digit, except that 11 to 14 take the plural of large numbers.
// So 21 gives "клетка" and 22 "клетки", but 12 and 111 give "клеток", as do 0 and 5.
std::string CellCount(int count) {
    // The sign is dropped first because the remainder of a negative number is negative in C++ and
    // would match none of the cases below.
    const int lastTwo = (count < 0 ? -count : count) % 100;
    const int last = lastTwo % 10;
    std::string_view word = "клеток";
    // Two digits are tested, not the whole count, so 112 is caught as 12 and keeps the default
    // word.
    if (lastTwo < 11 || lastTwo > 14) {
        if (last == 1) {
            word = "клетка";
        } else if (last >= 2 && last <= 4) {
            word = "клетки";
        }
    }
    return std::to_string(count) + " " + std::string(word);
}

std::string SavedNotice() {
    return "Карта сохранена: Map0.inf и Map0.nlr";
}

std::string LoadedNotice(int width, int height) {
    return "Карта загружена: " + Size(width, height);
}

std::string OpenedAtStartNotice(int width, int height) {
    return "Открыта карта этой папки: " + Size(width, height);
}

std::string LevelBesideNotice(int width, int height) {
    return "В папке есть карта " + Size(width, height) + ": её откроет Esc → «Загрузить карту»";
}

std::string KeptInHistoryNotice(std::string_view id) {
    // The id is shown only when it looks like one, so nothing from a history record can put
    // control characters or a long line on the screen.
    const bool plain =
        !id.empty() && id.size() <= 24 &&
        id.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz"
                             "ABCDEFGHIJKLMNOPQRSTUVWXYZ-_") == std::string_view::npos;
    // An empty id, one of 25 characters or one with a space all end up as the placeholder. The
    // notice stays useful then, since it names the command that lists the ids before the one that
    // needs an id.
    const std::string number = plain ? std::string(id) : std::string("<номер>");
    return "Прежняя карта сохранена в истории. Вернуть: maptool history, затем maptool restore " +
           number;
}

// The count stands after a colon, so only the word for cells has to agree with the number and the
// verb keeps one form.
std::string CopiedNotice(int cells) {
    return "Скопировано: " + CellCount(cells);
}

std::string CutNotice(int cells) {
    return "Вырезано: " + CellCount(cells);
}

std::string PastedNotice(int cells) {
    return "Вставлено: " + CellCount(cells);
}

std::string FirstStartNotice() {
    return "F1 — все клавиши и действия мыши";
}

} // namespace mapedit
