#include "draw/cell_marker.h"

#include "draw/overlay_font.h"
#include "map/object_catalogue.h"

#include <algorithm>
#include <charconv>

namespace mapedit {

namespace {

// Digits of the face stand on rows 0..6; they have no descenders.
constexpr int DigitRows = 7;

// Where the code's number goes in a cell, if it fits: a rectangle centred in the cell.
struct TLabel {
    char Text[8] = {};
    int Length = 0;
    int Left = 0;
    int Top = 0;
    int Width = 0;
    bool Shown = false;
};

TLabel LabelFor(std::uint16_t code, int size) {
    TLabel label;
    const auto written = std::to_chars(label.Text, label.Text + sizeof label.Text - 1, code);
    label.Length = static_cast<int>(written.ptr - label.Text);
    // The last glyph's spacing column is not part of the label.
    label.Width = OverlayTextWidth({label.Text, static_cast<std::size_t>(label.Length)}) - 1;
    // One free pixel on each side keeps the digits off the cell's edge.
    label.Shown = label.Width <= size - 2 && DigitRows <= size - 2;
    label.Left = (size - label.Width) / 2;
    label.Top = (size - DigitRows) / 2;
    return label;
}

// Calls ink(x, y, TMarkerInk) for every pixel of a size x size cell that the marker of `code`
// sets, in cell coordinates. Each pixel is reported at most once.
template <typename F> void ForEachMarkerPixel(std::uint16_t code, int size, F&& ink) {
    if (size < 1) {
        return;
    }
    const TLabel label = LabelFor(code, size);

    // The outline stays clear of the ruler grid on the cell's edge when there is room, and is
    // broken around a label too wide to stand inside it.
    const int inset = size >= 24 ? 2 : 0;
    const int dash = std::max(1, size / 8);
    const int first = inset;
    const int last = size - 1 - inset;
    const int length = last - first + 1;
    const auto underLabel = [&](int x, int y) {
        return label.Shown && x >= label.Left - 1 && x <= label.Left + label.Width &&
               y >= label.Top - 1 && y <= label.Top + DigitRows;
    };
    // Dashes are counted from both ends of an edge, so every corner is inked.
    const auto dashed = [&](int t) { return (std::min(t, length - 1 - t) / dash) % 2 == 0; };
    for (int t = 0; t < length; ++t) {
        if (!dashed(t)) {
            continue;
        }
        const int along = first + t;
        const auto line = [&](int x, int y) {
            if (!underLabel(x, y)) {
                ink(x, y, TMarkerInk::Line);
            }
        };
        line(along, first);
        if (last != first) {
            line(along, last);
        }
        // The corners belong to the top and bottom edges.
        if (t > 0 && t < length - 1) {
            line(first, along);
            line(last, along);
        }
    }

    if (!label.Shown) {
        return;
    }
    ForEachOverlayTextPixel(
        {label.Text, static_cast<std::size_t>(label.Length)}, {},
        [&](int x, int y) { ink(label.Left + x, label.Top + y, TMarkerInk::Digit); });
}

} // namespace

bool NeedsCellMarker(std::uint16_t code) {
    return code != 0 && FindObjectKind(code) == nullptr;
}

std::vector<TMarkerInk> CellMarkerMask(std::uint16_t code, int size) {
    if (size < 1) {
        return {};
    }
    std::vector<TMarkerInk> mask(static_cast<std::size_t>(size) * size, TMarkerInk::None);
    ForEachMarkerPixel(code, size, [&](int x, int y, TMarkerInk ink) {
        mask[static_cast<std::size_t>(y) * size + x] = ink;
    });
    return mask;
}

void DrawCellMarker(TBackBuffer& buffer, std::uint16_t code, int left, int top, int size,
                    const TRect& clip) {
    const int clipLeft = std::max(clip.Left, 0);
    const int clipTop = std::max(clip.Top, 0);
    const int clipRight = std::min(clip.Right, ScreenWidth);
    const int clipBottom = std::min(clip.Bottom, ScreenHeight);
    ForEachMarkerPixel(code, size, [&](int x, int y, TMarkerInk ink) {
        const int sx = left + x;
        const int sy = top + y;
        if (sx >= clipLeft && sx < clipRight && sy >= clipTop && sy < clipBottom) {
            buffer.At(sx, sy) = ink == TMarkerInk::Digit ? MarkerDigitColour : MarkerLineColour;
        }
    });
}

} // namespace mapedit
