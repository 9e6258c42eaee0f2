#pragma once

#include "canvas.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Delphi TColor values of the transparent colours (red in the lowest byte).
namespace TColor {
inline constexpr std::uint32_t Fuchsia = 16711935;
inline constexpr std::uint32_t Blue = 16711680;
inline constexpr std::uint32_t White = 16777215;
inline constexpr std::uint32_t Black = 0;
inline constexpr std::uint32_t Silver = 12632256;
inline constexpr std::uint32_t Gray = 8421504;
inline constexpr std::uint32_t Yellow = 65535;
inline constexpr std::uint32_t PaleYellow = 8454143;  // red 255, green 255, blue 128
inline constexpr std::uint32_t SpringGreen = 8453888; // red 0, green 255, blue 128
inline constexpr std::uint32_t PanelBlue = 16422725;  // red 69, green 151, blue 250
inline constexpr std::uint32_t Navy = 7929856;        // red 0, green 0, blue 121
} // namespace TColor

// How to make one picture of a picture list: what the manifest says about it and the
// painter that draws it.
struct PictureRecipe {
    std::string List;
    int Index = 0;
    std::string Name;
    int Width = 32;
    int Height = 32;
    bool Transparent = false;
    std::uint32_t TransparentColor = 0;
    // Pictures of one animated series (or one family such as the pipes) share a group,
    // which the contact sheet puts in one row.
    std::string Group;
    std::function<void(Canvas&)> Paint;
};

// The three lists in manifest order: DXImageCursor, ItemList, DXImage.
const std::vector<PictureRecipe>& AllPictures();

// A finished picture: 24-bit pixels, row by row, with its transparent colour filled in.
struct FinishedPicture {
    const PictureRecipe* Recipe = nullptr;
    std::vector<Rgb> Pixels;
    std::string Error; // empty when the picture obeys its colour rules
};

// Draws a picture and checks it: an opaque picture covers every pixel; a transparent one
// keeps its key out of the figure, also after conversion to RGB565, and shows some
// background.
FinishedPicture Finish(const PictureRecipe& recipe);
