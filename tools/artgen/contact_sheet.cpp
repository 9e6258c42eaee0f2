/*
 * Lays finished pictures out on one large canvas and writes it as a PNG. A first pass assigns
 * positions and headings and so finds the height; only then is the canvas created, filled and
 * drawn on. Pictures are taken in the order given, and headings and groups come from runs of equal
 * List and Group, so the input must keep related pictures next to each other.
 */
#include "contact_sheet.h"

#include "palette.h"
#include "pixel_font.h"
#include "png_file.h"

#include <algorithm>

namespace {

constexpr int Scale = 2;
// Room for a picture 1024 pixels wide at double size, 2048, plus a Margin of 16 on both sides:
// 2080.
constexpr int SheetWidth = 2 * 1024 + 32;
constexpr int Margin = 16;
constexpr int Gap = 12;
constexpr int LabelGap = 4;
constexpr Rgb SheetBack = Hex(0x2b2b2b);
constexpr Rgb CheckLight = Hex(0x9a9a9a);
constexpr Rgb CheckDark = Hex(0x6e6e6e);
constexpr Rgb LabelInk = Hex(0xe8e8e8);
constexpr Rgb HeadingInk = Hex(0xfbf236);

// Picture points into the caller's vector, which has to stay unchanged until the sheet is drawn.
struct Placed {
    const FinishedPicture* Picture;
    int X;
    int Y;
};

int CellWidth(const FinishedPicture& p) {
    return std::max(p.Recipe->Width * Scale, PixelFont::TextWidth(p.Recipe->Name));
}

int CellHeight(const FinishedPicture& p) {
    return p.Recipe->Height * Scale + LabelGap + PixelFont::Height;
}

// Dividing by Scale repeats every source pixel as a 2 x 2 block. The checkerboard counts in sheet
// pixels, so its squares are 4 wide whatever the scale.
void DrawPicture(Canvas& sheet, const FinishedPicture& p, int x0, int y0, bool onMap) {
    const PictureRecipe& r = *p.Recipe;
    const std::uint16_t key = ToRgb565(FromTColor(r.TransparentColor));
    for (int y = 0; y < r.Height * Scale; ++y) {
        for (int x = 0; x < r.Width * Scale; ++x) {
            const Rgb c = p.Pixels[static_cast<size_t>((y / Scale) * r.Width + x / Scale)];
            // What the editor leaves out after converting to 16 bits shows the checkerboard,
            // or the map's backdrop.
            if (r.Transparent && ToRgb565(c) == key)
                sheet.Put(x0 + x, y0 + y,
                          onMap                   ? Pal::Ink
                          : ((x / 4 + y / 4) % 2) ? CheckDark
                                                  : CheckLight);
            else
                sheet.Put(x0 + x, y0 + y, c);
        }
    }
    PixelFont::DrawText(sheet, x0, y0 + r.Height * Scale + LabelGap, r.Name, LabelInk);
}

} // namespace

std::string WriteContactSheet(const std::string& path, const std::vector<FinishedPicture>& pictures,
                              bool onMap) {
    // Lay out first, so the sheet is exactly as tall as its contents. A series stays in
    // one row; small groups share a row when they fit.
    std::vector<Placed> placed;
    std::vector<std::pair<std::string, int>> headings;
    int y = Margin;
    int x = Margin;
    int rowHeight = 0;
    // Does nothing to y while x is still at the margin, so calling it twice in a row leaves no
    // empty row.
    auto newRow = [&] {
        if (x > Margin)
            y += rowHeight + Gap;
        x = Margin;
        rowHeight = 0;
    };
    std::string list;
    for (size_t i = 0; i < pictures.size();) {
        // list starts empty, so the first picture opens a heading too. The row is closed before y
        // is recorded as the heading's top.
        if (pictures[i].Recipe->List != list) {
            newRow();
            list = pictures[i].Recipe->List;
            headings.emplace_back(list, y);
            y += PixelFont::Height * 2 + Gap;
        }
        const std::string group = pictures[i].Recipe->Group;
        size_t end = i;
        int groupWidth = 0;
        while (end < pictures.size() && pictures[end].Recipe->Group == group &&
               pictures[end].Recipe->List == list)
            groupWidth += CellWidth(pictures[end++]) + Gap;
        // A group that does not fit in the rest of the row starts a new one. A group wider than a
        // whole row is broken by the check inside the loop below.
        if (x > Margin && x + groupWidth > SheetWidth - Margin)
            newRow();
        for (; i < end; ++i) {
            const FinishedPicture& p = pictures[i];
            if (x > Margin && x + CellWidth(p) > SheetWidth - Margin)
                newRow();
            placed.push_back({&p, x, y});
            x += CellWidth(p) + Gap;
            rowHeight = std::max(rowHeight, CellHeight(p));
        }
        // Together with the Gap after the last picture this puts 36 pixels between groups.
        x += 2 * Gap;
    }
    // Adds the height of the last row to y, which the sheet's height is taken from.
    newRow();

    Canvas sheet(SheetWidth, y + Margin);
    sheet.FillRect(0, 0, sheet.Width(), sheet.Height(), onMap ? Pal::Ink : SheetBack);
    for (const auto& [name, top] : headings)
        PixelFont::DrawTextScaled(sheet, Margin, top, name, HeadingInk, 2);
    for (const Placed& p : placed)
        DrawPicture(sheet, *p.Picture, p.X, p.Y, onMap);

    std::vector<Rgb> pixels(static_cast<size_t>(sheet.Width() * sheet.Height()));
    for (int py = 0; py < sheet.Height(); ++py)
        for (int px = 0; px < sheet.Width(); ++px)
            pixels[static_cast<size_t>(py * sheet.Width() + px)] = sheet.At(px, py);
    return WritePng(path, sheet.Width(), sheet.Height(), pixels);
}
