#pragma once
#include "draw/back_buffer.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace mapedit {

// Raised when a picture is asked for by a name its list does not have.
class TImageNotFound : public std::runtime_error {
public:
    explicit TImageNotFound(const std::string& name)
        : std::runtime_error("Image '" + name + "' not found") {}
};

// One named picture of a picture list, kept in the display's 16-bit format. Its whole image is
// its one frame, frame 0.
class TPicture {
public:
    TPicture(std::string name, int width, int height, bool transparent, TColor transparentColor,
             std::vector<std::uint16_t> pixels);

    const std::string& Name() const { return m_name; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    bool Transparent() const { return m_transparent; }
    TColor TransparentColor() const { return m_transparentColor; }
    std::uint16_t Pixel(int x, int y) const {
        return m_pixels[static_cast<std::size_t>(y) * m_width + x];
    }

    // Draws frame `frame` with its top-left corner at (x, y), clipped to the buffer. Pixels of
    // the transparent colour (compared in the display format) are left out. Frames other than
    // 0 do not exist and draw nothing.
    void Draw(TBackBuffer& buffer, int x, int y, int frame = 0) const;
    // The same into any pixel view: the one colour-key blit of the editor and maptool.
    void Draw(const TPixelView& view, int x, int y) const;
    // Calls run(row, left, pixels, length) for every run of drawn pixels of the picture with its
    // top-left corner at (x, y) in a width x height area, clipped to it: row and left in the
    // area, `pixels` the run's first pixel of the picture. Draw is made of it.
    template <typename F> void ForEachDrawnRun(int width, int height, int x, int y, F&& run) const;

private:
    // A run of drawn pixels within one row: transparent pictures are drawn run by run.
    struct TSpan {
        std::uint16_t Row;
        std::uint16_t Start;
        std::uint16_t Length;
    };

    std::string m_name;
    int m_width;
    int m_height;
    bool m_transparent;
    TColor m_transparentColor;
    std::vector<std::uint16_t> m_pixels;
    std::vector<TSpan> m_spans;
};

template <typename F>
void TPicture::ForEachDrawnRun(int width, int height, int x, int y, F&& run) const {
    if (x >= width || y >= height || x + m_width <= 0 || y + m_height <= 0) {
        return;
    }
    const std::uint16_t* pixels = m_pixels.data();
    if (x >= 0 && y >= 0 && x + m_width <= width && y + m_height <= height) {
        // Wholly inside, as nearly every picture of a frame is: nothing to clip.
        for (const TSpan& span : m_spans) {
            run(y + span.Row, x + span.Start,
                pixels + static_cast<std::size_t>(span.Row) * m_width + span.Start,
                static_cast<int>(span.Length));
        }
        return;
    }
    for (const TSpan& span : m_spans) {
        const int row = y + span.Row;
        if (row < 0 || row >= height) {
            continue;
        }
        int left = x + span.Start;
        int right = left + span.Length;
        int source = span.Start;
        if (left < 0) {
            source -= left;
            left = 0;
        }
        right = right < width ? right : width;
        if (left >= right) {
            continue;
        }
        run(row, left, pixels + static_cast<std::size_t>(span.Row) * m_width + source,
            right - left);
    }
}

// An ordered, fixed list of named pictures. Names are compared without regard to letter case,
// Cyrillic letters included.
class TPictureList {
public:
    explicit TPictureList(std::string name = {}) : m_name(std::move(name)) {}

    const std::string& Name() const { return m_name; }
    void Add(TPicture picture);
    std::size_t Count() const { return m_items.size(); }
    const TPicture& Item(std::size_t index) const { return m_items[index]; }
    // The picture of that name; throws TImageNotFound when the list has none.
    const TPicture& Find(std::string_view name) const;
    const TPicture* TryFind(std::string_view name) const;

private:
    std::string m_name;
    std::vector<TPicture> m_items;
    // Looked up by folded name without building a string for every lookup.
    struct TNameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const {
            return std::hash<std::string_view>{}(name);
        }
    };
    std::unordered_map<std::string, std::size_t, TNameHash, std::equal_to<>> m_byFoldedName;
};

// Lower-cases UTF-8 text for name comparison: Latin, Latin-1, Greek and Cyrillic letters.
std::string FoldCase(std::string_view utf8);
// The same into `out`, which is cleared first; keeps its capacity for the next name.
void FoldCaseInto(std::string_view utf8, std::string& out);

// The editor's three picture lists.
struct TPictureSet {
    TPictureList ItemList{"ItemList"};
    TPictureList DXImageCursor{"DXImageCursor"};
    TPictureList DXImage{"DXImage"};
};

} // namespace mapedit
