#pragma once
#include "platform/letterbox.h"
#include "platform/row_band.h"

#include <cstdint>
#include <vector>

namespace mapedit {

// Puts the 1024 x 768 RGB565 back buffer into a window's own pixels in one pass: each buffer
// pixel goes through a table of the window's pixel for every RGB565 value, and is repeated to a
// square when the buffer is shown at a whole-number scale. Between two frames of an idle editor
// little changes, so a frame can also be put in by its differences from the one before. The table
// is made by whoever knows the window's format (the SDL layer makes it with SDL's own conversion,
// so the pixels are those SDL would show). Pure arithmetic: no SDL here, so benchmarks and tests
// run it without a display.
class TFrameConverter final : public TPixelFormat32 {
public:
    static constexpr int TableSize = 65536;
    // ConvertChanged compares and writes the pixels of a row in groups of this many: sixteen
    // pixels make one cache line of a 32-bit window, and comparing them as one costs about half
    // of comparing them in two groups of eight.
    static constexpr int GroupPixels = 16;

    // The window's pixel for each RGB565 value, in the low bytesPerPixel bytes (2 or 4); any other
    // table or size leaves the converter not ready.
    void SetTable(std::vector<std::uint32_t> table, int bytesPerPixel);
    bool Ready() const { return m_bytesPerPixel != 0; }
    // The window's pixel for one RGB565 value (0 when not ready).
    std::uint32_t PixelOf(std::uint16_t value) const {
        return m_bytesPerPixel == 4   ? m_table32[value]
               : m_bytesPerPixel == 2 ? m_table16[value]
                                      : 0;
    }
    // Whether the table is one that is computed eight pixels at a time rather than looked up.
    bool ComputesPixels() const { return m_xrgbFormula; }
    int BytesPerPixel() const { return m_bytesPerPixel; }
    // A 32-bit window's pixels, for rows made straight in them (a new key with every table).
    std::uint64_t FormatKey() const override { return m_formatKey; }
    void ConvertRow(const std::uint16_t* source, std::uint32_t* out, int width) const override;

    // Whether Convert can show the buffer in this viewport: a whole-number scale of it.
    static bool CanConvert(const TViewport& viewport, int bufferWidth, int bufferHeight);
    // Writes the bufferWidth x bufferHeight frame into the viewport of target (pitch bytes from
    // one row to the next); the pixels outside the viewport are left as they are. Does nothing
    // unless Ready() and CanConvert(viewport).
    void Convert(const std::uint16_t* frame, int bufferWidth, int bufferHeight,
                 const TViewport& viewport, void* target, int pitch) const;
    // Like Convert, for a target that holds the conversion of previous: writes only the groups
    // of GroupPixels pixels that differ between previous and frame, copies them into previous
    // (which then equals frame) and sets changed to the runs of buffer rows that differ, top to
    // bottom. The target ends as Convert would leave it. Does nothing and clears changed unless
    // Ready() and CanConvert(viewport).
    void ConvertChanged(const std::uint16_t* frame, std::uint16_t* previous, int bufferWidth,
                        int bufferHeight, const TViewport& viewport, void* target, int pitch,
                        std::vector<TRowBand>& changed) const;
    // Like ConvertChanged, for a previous frame whose rows are known only where rowsKnown (one
    // entry a row) is not 0. The rows of hints.Redrawn, which the caller knows to differ almost
    // everywhere from the frame shown, are put in whole without comparing them first and are then
    // no longer known: neither reading previous nor writing it is worth it for them;
    // hints.RedrawnRows, when given, makes those that frame does not hold. While hints.SameKey is
    // not 0, the known rows of hints.Same are left alone: the caller knows they equal previous's.
    // A row that is not known is put in whole and copied into previous, and is known again.
    // Every row put in whole counts as changed.
    void ConvertChanged(const std::uint16_t* frame, std::uint16_t* previous,
                        std::uint8_t* rowsKnown, const TFrameHints& hints, int bufferWidth,
                        int bufferHeight, const TViewport& viewport, void* target, int pitch,
                        std::vector<TRowBand>& changed) const;

private:
    template <typename TPixel>
    void ConvertAs(const std::vector<TPixel>& table, const std::uint16_t* frame, int bufferWidth,
                   int bufferHeight, const TViewport& viewport, void* target, int pitch) const;
    template <typename TPixel>
    void ConvertChangedAs(const std::vector<TPixel>& table, const std::uint16_t* frame,
                          std::uint16_t* previous, std::uint8_t* rowsKnown,
                          const TFrameHints& hints, int bufferWidth, int bufferHeight,
                          const TViewport& viewport, void* target, int pitch,
                          std::vector<TRowBand>& changed) const;
    // Puts in one row of width pixels, each repeated to a square of the scale.
    template <typename TPixel>
    void PutRow(const std::vector<TPixel>& table, const std::uint16_t* source,
                std::uint8_t* rowStart, int width, int scale, int pitch) const;

    int m_bytesPerPixel = 0;
    std::uint64_t m_formatKey = 0;
    bool m_xrgbFormula = false; // the table is SDL's 32-bit XRGB one, which a formula gives
    std::vector<std::uint32_t> m_table32;
    std::vector<std::uint16_t> m_table16;
};

// The whole frame: frame itself, or, when the hints' row source leaves some of the redrawn rows
// out of it, a copy of it in whole with those rows made.
const std::uint16_t* WholeFrame(const std::uint16_t* frame, int bufferWidth, int bufferHeight,
                                const TFrameHints& hints, std::vector<std::uint16_t>& whole);

// Joins the bands (top to bottom, apart) that lie fewer than minGap rows apart, then the
// closest ones until at most maxBands are left: each band becomes a request to the display
// server, and a request costs more than a few rows.
void MergeRowBands(std::vector<TRowBand>& bands, int minGap, int maxBands);

} // namespace mapedit
