#pragma once
#include <array>

// Where the tool panel's parts stand on the screen. The scene places its sprites by these
// numbers and the pointer's hit zones are derived from them, so the two cannot drift apart.

namespace mapedit {

// The panel picture covers the bottom of the screen from this line down.
constexpr int PanelTop = 640;

// The four tab buttons: 32 x 32, stacked at the panel's left.
constexpr int TabCount = 4;
constexpr int TabLeft = 128;
constexpr int TabTop = PanelTop;
constexpr int TabSize = 32;
constexpr int TabY(int tab) {
    return TabTop + TabSize * (tab - 1);
}

// The 22 palette slots: two rows of eleven icons, 64 pixels apart.
constexpr int SlotCount = 22;
constexpr int SlotsPerRow = 11;
constexpr int SlotLeft = 224;
constexpr int SlotStep = 64;
constexpr int SlotRowTop[2] = {656, 720};
// A slot's zone reaches this far right and down from its icon's corner.
constexpr int SlotZoneSize = 34;
constexpr int SlotX(int slot) {
    return SlotLeft + SlotStep * ((slot - 1) % SlotsPerRow);
}
constexpr int SlotY(int slot) {
    return SlotRowTop[(slot - 1) / SlotsPerRow];
}

// The preview of the chosen object.
constexpr int WinPasteX = 940;
constexpr int WinPasteY = 685;

// A clickable zone of the tool panel: open on all four sides, so its edges belong to no zone.
struct TZone {
    int ButtonN;
    int Left;
    int Right;
    int Top;
    int Bottom;
};

// Zone numbers: tabs are 1..4, slots 5..26.
constexpr int TabButtonN(int tab) {
    return tab;
}
constexpr int SlotButtonN(int slot) {
    return TabCount + slot;
}

// The 26 zones in the order they are tested: tabs 1..4, then slots 1..22. A tab's zone is its
// button. A slot's zone is 34 x 34 from its icon's corner, except that the last slot of a row
// also takes the gap to its left, from where its neighbour's zone ends.
constexpr std::array<TZone, TabCount + SlotCount> MakePanelZones() {
    std::array<TZone, TabCount + SlotCount> zones{};
    for (int tab = 1; tab <= TabCount; ++tab) {
        zones[tab - 1] = {TabButtonN(tab), TabLeft, TabLeft + TabSize, TabY(tab),
                          TabY(tab) + TabSize};
    }
    for (int slot = 1; slot <= SlotCount; ++slot) {
        const bool lastInRow = slot % SlotsPerRow == 0;
        const int left = lastInRow ? SlotX(slot - 1) + SlotZoneSize : SlotX(slot);
        // cppcheck takes the array for the tabs' four alone; it holds TabCount + SlotCount.
        // cppcheck-suppress containerOutOfBounds
        zones[TabCount + slot - 1] = {SlotButtonN(slot), left, SlotX(slot) + SlotZoneSize,
                                      SlotY(slot), SlotY(slot) + SlotZoneSize};
    }
    return zones;
}

inline constexpr std::array<TZone, TabCount + SlotCount> PanelZones = MakePanelZones();

} // namespace mapedit
