#pragma once
#include "draw/back_buffer.h"
#include "draw/kept_pixels.h"
#include "platform/row_band.h"
#include "sprites/sprite.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace mapedit {

// The top rows of one frame that were left out of its buffer: each is made, when it is shown,
// from the kept pixels over the backdrop's row as they stood in that frame.
class TDeferredRows final : public TRowSource {
public:
    bool Row(int y, std::uint16_t* out) const override;
    bool RowAs(int y, const TPixelFormat32& format, std::uint32_t* out) const override;
    bool Empty() const { return m_kept == nullptr; }
    // The rows that may be left out: 0 to this - 1.
    int Rows() const { return static_cast<int>(m_under.size()); }
    // Writes the rows left out into buffer, the frame's buffer, which then holds them all.
    void WriteInto(TBackBuffer& buffer);
    void Clear();

private:
    friend class TKeptViewLayer;
    // The backdrop's row under row y when the row was left out, nullptr otherwise.
    const std::uint16_t* Under(int y) const;

    std::shared_ptr<const TKeptPixels> m_kept;
    std::shared_ptr<const std::vector<std::uint16_t>> m_backdropRows;
    std::vector<const std::uint16_t*> m_under; // the backdrop's row; nullptr: in the buffer
};

// Draws a frame as TSpriteEngine::RenderAllOverBlack does, but keeps what the sprites between a
// drifting tiled backdrop and the sprites on top draw over the top rows of the screen (in the
// editor: the ruler grid, the map's objects and the markers over the map view). While those
// sprites would draw the same pixels again, a frame's top rows are made in one pass from the
// backdrop's row and the kept pixels, and only the sprites on top and those of the rows below
// are drawn. The frame is the same pixel for pixel either way.
//
// The kept pixels are learnt once the sprites under the top ones have drawn the same for two
// frames in a row, so a view that scrolls every frame costs no more than before. Whatever the
// scene holds that this cannot vouch for (a sprite that cannot say what it draws, a cover that
// is not opaque, a backdrop that is not one tiled picture) draws the frame the plain way.
class TKeptViewLayer {
public:
    struct TScene {
        TBackgroundSprite* Backdrop = nullptr; // the lowest sprite, one picture tiled everywhere
        TBackgroundSprite* Cover = nullptr;    // paints every pixel below the kept rows
        int KeptRows = 0;
        int TopZ = 0; // sprites of this Z and above are drawn over every frame
    };

    // What the caller draws over a frame after the sprites, all of it below the kept rows, and
    // a key of everything its pixels depend on (nullptr when it cannot tell).
    struct TDrawnBelow {
        std::function<void(TBackBuffer&)> Draw;
        const std::vector<std::uint64_t>* Key = nullptr;
    };

    explicit TKeptViewLayer(const TScene& scene);

    // Draws the frame into buffer, and below's drawing after the sprites. With deferred, the top
    // rows that no sprite on top draws over are left out of buffer and made by deferred when
    // shown.
    //
    // The rows below the kept ones (the tool panel) are left as buffer holds them when the last
    // frame drawn into the same pixels drew them from the same sprites and the same key of
    // below's: then neither the sprites there nor below's drawing are drawn again. The buffers
    // are told apart by their pixels' address, which swapping two buffers swaps too: nothing
    // else may write a buffer's rows below the kept ones between two frames drawn into it.
    void Render(TSpriteEngine& engine, TBackBuffer& buffer, TDeferredRows* deferred = nullptr,
                const TDrawnBelow* below = nullptr);

    // Off, every frame is drawn the plain way (for comparing the two).
    bool Enabled = true;
    // Whether the last frame's top rows were made from the kept pixels.
    bool LastComposed() const { return m_lastComposed; }
    // How many times the kept pixels were learnt.
    std::size_t Learnt() const { return m_learnt; }
    // Whether the last frame left the rows below the kept ones as its buffer held them.
    bool LastKeptBelow() const { return m_lastKeptBelow; }
    // Frames given the same BelowKey hold the same pixels in the rows below the kept ones; 0
    // when the last frame's were not drawn from a key. Different layers never give the same.
    std::uint64_t BelowKey() const { return m_belowGeneration; }

private:
    // Sorts the sprites to draw into those whose pixels are kept and those drawn every frame,
    // and makes the key of the kept ones; false when this frame must be drawn the plain way.
    bool Classify();
    // Makes the key of what is drawn below the kept rows; false when some of it cannot be told.
    bool KeyBelow(const TDrawnBelow* below);
    void Learn();
    void Compose(TBackBuffer& buffer, TDeferredRows* deferred);
    // What a buffer's rows below the kept ones were last drawn from.
    struct TBelowRecord {
        const std::uint16_t* Pixels = nullptr;
        std::uint64_t LastUsed = 0;
        bool Known = false;
        std::vector<std::uint64_t> Key;
    };
    TBelowRecord& RecordOf(const TBackBuffer& buffer);
    // Notes the key the frame just drawn into record's buffer was drawn with below.
    void NoteBelow(TBelowRecord& record, bool keyed);

    TScene m_scene;
    std::vector<TSprite*> m_toDraw;
    std::vector<TSprite*> m_keptSprites;
    std::vector<TSprite*> m_drawnSprites;
    std::vector<std::uint64_t> m_key;
    std::vector<std::uint64_t> m_lastKey; // the kept sprites' key in the frame before
    std::vector<std::uint64_t> m_keptKey; // the key the kept pixels were learnt with
    bool m_lastComposed = false;
    bool m_lastKeptBelow = false;
    std::size_t m_learnt = 0;
    std::vector<std::uint64_t> m_belowKey;
    std::vector<std::uint64_t> m_lastBelowKey; // the key below in the frame before, if it had one
    bool m_lastBelowKeyed = false;
    std::uint64_t m_belowGeneration = 0;
    std::uint64_t m_renders = 0;
    std::array<TBelowRecord, 2> m_records; // the two buffers drawn into last
    // The kept pixels, and a second set to learn into while a frame not yet shown reads these.
    std::shared_ptr<TKeptPixels> m_pixels;
    std::shared_ptr<TKeptPixels> m_spare;
    std::vector<std::uint8_t> m_drawnOver; // the top rows a sprite on top may draw over
    // Where the kept sprites are drawn over two backgrounds to learn which pixels they draw.
    TBackBuffer m_overBlack;
    TBackBuffer m_overWhite;
};

} // namespace mapedit
