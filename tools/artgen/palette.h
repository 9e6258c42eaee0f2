#pragma once

#include "canvas.h"

// The one palette every picture is drawn from (the free 32-colour "DB32" set), named by
// what the pictures use each colour for.
namespace Pal {
inline constexpr Rgb Black = Hex(0x000000);
inline constexpr Rgb Ink = Hex(0x222034); // outlines and the darkest shade
inline constexpr Rgb Plum = Hex(0x45283c);
inline constexpr Rgb DarkBrown = Hex(0x663931);
inline constexpr Rgb Brown = Hex(0x8f563b);
inline constexpr Rgb Orange = Hex(0xdf7126);
inline constexpr Rgb Tan = Hex(0xd9a066);
inline constexpr Rgb Skin = Hex(0xeec39a);
inline constexpr Rgb Yellow = Hex(0xfbf236);
inline constexpr Rgb LightGreen = Hex(0x99e550);
inline constexpr Rgb Green = Hex(0x6abe30);
inline constexpr Rgb Teal = Hex(0x37946e);
inline constexpr Rgb Olive = Hex(0x4b692f);
inline constexpr Rgb DarkOlive = Hex(0x524b24);
inline constexpr Rgb Slate = Hex(0x323c39);
inline constexpr Rgb Indigo = Hex(0x3f3f74);
inline constexpr Rgb SeaBlue = Hex(0x306082);
inline constexpr Rgb RoyalBlue = Hex(0x5b6ee1);
inline constexpr Rgb SkyBlue = Hex(0x639bff);
inline constexpr Rgb Cyan = Hex(0x5fcde4);
inline constexpr Rgb Ice = Hex(0xcbdbfc); // the brightest tone: pictures keyed on white use it
inline constexpr Rgb White = Hex(0xffffff);
inline constexpr Rgb Steel = Hex(0x9badb7);
inline constexpr Rgb Grey = Hex(0x847e87);
inline constexpr Rgb DarkGrey = Hex(0x696a6a);
inline constexpr Rgb Charcoal = Hex(0x595652);
inline constexpr Rgb Purple = Hex(0x76428a);
inline constexpr Rgb Red = Hex(0xac3232);
inline constexpr Rgb Pink = Hex(0xd95763);
inline constexpr Rgb Magenta = Hex(0xd77bba);
inline constexpr Rgb Moss = Hex(0x8f974a);
inline constexpr Rgb Ochre = Hex(0x8a6f30);

// The rim light along the shadow side of dark figures, which lifts them off the dark map.
inline constexpr Rgb Rim = SeaBlue;

inline constexpr Ramp GoldRamp{Ochre, Yellow, Ice};
inline constexpr Ramp SteelRamp{DarkGrey, Steel, Ice};
inline constexpr Ramp BronzeRamp{DarkBrown, Brown, Tan};
inline constexpr Ramp WoodRamp{DarkBrown, Brown, Tan};
} // namespace Pal
