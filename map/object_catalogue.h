#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mapedit {

// What the editor knows of one object code: its palette caption, the picture a loaded map gives
// it, the picture placing gives it, and how the preview shows it.
struct TObjectKind {
    std::uint16_t Code;
    std::string_view Caption;      // under the palette icon
    std::string_view MapPicture;   // picture of a loaded object
    std::string_view PlacePicture; // picture of an object placed with the keyboard
    std::string_view PreviewBase;  // preview picture, or the series' base name
    int PreviewSteps;              // 0: a still picture; otherwise the series' length
    std::string_view Object;       // what it is, in the designer's words
};

constexpr int FirstObjectCode = 1;
constexpr int LastObjectCode = 46;
constexpr int LastPaletteCode = 66;

// The object of code 1..46, or nullptr for every other code (0 is an empty cell; 47..66 are
// palette codes without an object).
const TObjectKind* FindObjectKind(std::uint32_t code);

// The object whose code's decimal text is exactly `paste` ("1".."46"; no number parsing, so
// "01" or " 1" match nothing).
const TObjectKind* FindObjectKindByText(std::string_view paste);

// The icon name that palette tab 1..3 shows in slot 1..22 ("0" is the empty-slot icon).
std::string PaletteIconName(int tab, int slot);
// The code that slot 1..22 assigns on tab 1..3.
inline int PaletteCode(int tab, int slot) {
    return 22 * (tab - 1) + slot;
}

} // namespace mapedit
