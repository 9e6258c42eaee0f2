/*
 * Holds the fixed table of placeable objects and answers lookups into it by number or by text. The
 * text lookup only checks and converts its digits, then hands the number to the numeric lookup, so
 * the range of valid codes is decided in one place. Palette icon names are worked out separately
 * from the tab and slot arithmetic, without consulting the table. Nothing here changes after
 * compilation, so the calls need no set-up and no particular order.
 */
#include "map/object_catalogue.h"

#include <array>

namespace mapedit {

namespace {

// Rows must stay in code order without gaps, because a lookup goes by position and never compares
// the Code field: code 5 reads index 4, the fire row. A new row needs the array size and
// LastObjectCode raised together.
constexpr std::array<TObjectKind, 46> Catalogue{{
    {1, "КИРПИЧИ", "Кирпич", "Кирпич", "Кирпич", 0, "bricks"},
    {2, "ЛЕСТНИЦА", "Лестница", "Лестница", "Лестница", 0, "ladder"},
    {3, "БЕТОН", "Бетон", "Бетон", "Бетон", 0, "concrete"},
    {4, "ЖЕЛЕЗО", "Железо", "Железо", "Железо", 0, "iron"},
    {5, "ОГОНЬ", "Огонь1", "Огонь0", "Огонь", 4, "fire"},
    {6, "КЛЮЧИК", "Ключ0", "Ключ0", "Ключ", 8, "key"},
    {7, "ЖИЗНЯК", "Жизнь0", "Жизнь0", "Жизнь", 4, "extra life"},
    {8, "ТУРЕЛЬ", "Turel0", "Turel0", "Turel", 4, "turret"},
    {9, "ТРОС", "Tros0", "Tros0", "Tros0", 0, "cable, kind 0"},
    {10, "ТРОС", "Tros1", "Tros1", "Tros1", 0, "cable, kind 1"},
    {11, "ТРОС", "Tros2", "Tros2", "Tros2", 0, "cable, kind 2"},
    {12, "ШИПЫ", "Shipy", "Shipy", "Shipy", 0, "spikes"},
    {13, "ШИПЫ", "ShipyBlood", "ShipyBlood", "ShipyBlood", 0, "spikes with blood"},
    {14, "ПРЕСС", "Press2", "Press4", "Press", 15, "press"},
    {15, "МЯСОРУБ.", "Circular2", "Circular1", "Circular", 3, "meat grinder"},
    {16, "ЭЛ.ШОК", "ShokV0", "ShokV1", "ShokV", 7, "electric shock, vertical"},
    {17, "ЭЛ.ШОК", "ShokH1", "ShokH2", "ShokH", 7, "electric shock, horizontal"},
    {18, "МИНА", "Mine0", "Mine0", "Mine", 18, "mine"},
    {19, "ПРИЗРАК", "Ghost0", "Ghost0", "Ghost", 4, "ghost"},
    {20, "СКЕЛЕТ", "SceletRest", "SceletRest", "SceletRest", 0, "skeleton, live"},
    {21, "СКЕЛЕТ", "SceletRest", "SceletRest", "SceletRest", 0, "skeleton"},
    {22, "БРОНЗА", "Disk0", "Disk0", "Disk", 11, "bronze"},
    {23, "ТРУБА", "T1", "T1", "T1", 0, "pipe, kind 1"},
    {24, "ТРУБА", "T2", "T2", "T2", 0, "pipe, kind 2"},
    {25, "ТРУБА", "T3", "T3", "T3", 0, "pipe, kind 3"},
    {26, "ТРУБА", "T4", "T4", "T4", 0, "pipe, kind 4"},
    {27, "ТРУБА", "T5", "T5", "T5", 0, "pipe, kind 5"},
    {28, "ТРУБА", "T6", "T6", "T6", 0, "pipe, kind 6"},
    {29, "ТРУБА", "T7", "T7", "T7", 0, "pipe, kind 7"},
    {30, "ТРУБА+", "T8", "T8", "T8", 0, "pipe, kind 8"},
    {31, "ПОРТАЛ-I", "IPort1", "IPort1", "IPort", 3, "portal I"},
    {32, "ПОРТАЛ-II", "IIPort1", "IIPort1", "IIPort", 3, "portal II"},
    {33, "ДВЕРЬ(1)", "Door0", "Door0", "Door0", 0, "door 1"},
    {34, "ДВЕРЬ(2)", "Door1", "Door1", "Door1", 0, "door 2"},
    {35, "ДВЕРЬ(3)", "Door2", "Door2", "Door2", 0, "door 3"},
    {36, "ИГРОК-I", "IPlayer", "IPlayer", "IPlayer", 0, "player I"},
    {37, "ИГРОК-II", "IIPlayer", "IIPlayer", "IIPlayer", 0, "player II"},
    {38, "РУЖЬЕ", "ShootGun0", "ShootGun0", "ShootGun", 4, "shotgun"},
    {39, "ПАТРОНЫ", "Bulets0", "Bulets3", "Bulets", 7, "cartridges for the shotgun"},
    {40, "СЕРЕБРО", "Silver2", "Silver2", "Silver", 11, "silver"},
    {41, "ЗОЛОТО", "Gold1", "Gold1", "Gold", 11, "gold"},
    {42, "КОРОНА", "Crown4", "Crown6", "Crown", 11, "crown"},
    {43, "АВТОМАТ", "Automat0", "Automat0", "Automat", 4, "automatic rifle"},
    {44, "ПАТРОНЫ", "ABulets0", "ABulets0", "ABulets", 8, "cartridges for the automatic rifle"},
    {45, "ЛАЗЕР", "Laser0", "Laser0", "Laser", 4, "laser"},
    {46, "ПАТРОНЫ", "LBulets0", "LBulets0", "LBulets", 10, "cartridges for the laser"},
}};

} // namespace

// The pointer refers to the static table, so it stays valid for the whole run and the caller must
// not free it.
const TObjectKind* FindObjectKind(std::uint32_t code) {
    // This check also guards the subtraction below: code 0 would otherwise wrap to a huge index.
    if (code < FirstObjectCode || code > LastObjectCode) {
        return nullptr;
    }
    return &Catalogue[code - 1];
}

const TObjectKind* FindObjectKindByText(std::string_view paste) {
    // Exact text match against "1".."46": anything else, leading zeros or blanks included,
    // names no object.
    if (paste.empty() || paste.size() > 2 || paste[0] == '0') {
        return nullptr;
    }
    // At most two characters get this far, so the sum cannot exceed 99 and cannot overflow. For
    // "46" it goes 0, 4, then 4 * 10 + 6 = 46.
    int code = 0;
    for (const char c : paste) {
        if (c < '0' || c > '9') {
            return nullptr;
        }
        code = code * 10 + (c - '0');
    }
    // "47" to "99" pass the digit checks and become nullptr here, through the range check.
    return FindObjectKind(static_cast<std::uint32_t>(code));
}

std::string PaletteIconName(int tab, int slot) {
    const int code = PaletteCode(tab, slot);
    // Codes 53 to 60 have an icon but no object, so an icon name does not promise that
    // FindObjectKind succeeds. Tab 3, slot 9 gives 22 * 2 + 9 = 53 and so "53"; slot 3 gives 47
    // and so "0".
    if ((code >= 1 && code <= 46) || (code >= 53 && code <= 60)) {
        return std::to_string(code);
    }
    return "0";
}

} // namespace mapedit
