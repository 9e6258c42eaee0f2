#pragma once
#include "draw/back_buffer.h"
#include "draw/picture_list.h"

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <set>
#include <type_traits>
#include <vector>

// Sections: TSprite (base) - TImageSprite - TBackgroundSprite - TSpriteEngine

namespace mapedit {

class TSpriteEngine;

// Anything the editor shows. The engine owns every sprite; all other references to one do not.
class TSprite {
public:
    TSprite() = default;
    TSprite(const TSprite&) = delete;
    TSprite& operator=(const TSprite&) = delete;
    virtual ~TSprite() = default;

    double X = 0;
    double Y = 0;
    int Width = 0;
    int Height = 0;
    bool Moving = true;
    bool Visible = true;

    int Z() const { return m_z; }
    // Re-sorts the sprite in the drawing order; setting the value it already has keeps its place.
    void SetZ(int z);
    bool Dead() const { return m_dead; }
    // Queues the sprite for release at the start of the next tick; a second call does nothing.
    void Kill();

    virtual void Advance(int moveCount);
    virtual void Render(TBackBuffer& buffer);
    virtual TRect GetBounds() const;
    // Where Render may draw: the bounds unless a class knows better.
    virtual TRect PaintBounds() const;
    // Draws what Render would draw over a surface filled with black, if that paints every pixel
    // of the surface, and returns true; otherwise draws nothing and returns false.
    virtual bool RenderOverBlack(TBackBuffer& buffer);
    // Appends to `key` everything Render's pixels depend on, so that equal keys draw equal
    // pixels, and returns true; returns false when the sprite cannot tell (the default). A class
    // that draws from more than its base class reads must append that too, or return false.
    virtual bool AppendDrawKey(std::vector<std::uint64_t>& key) const;
    // Draws what one Render would draw into each of two buffers.
    virtual void RenderTwice(TBackBuffer& first, TBackBuffer& second);

protected:
    TSpriteEngine* Engine() const { return m_engine; }

private:
    friend class TSpriteEngine;
    TSpriteEngine* m_engine = nullptr;
    int m_z = 0;
    bool m_dead = false;
    // Drawing-order key: among equal Z the sprite inserted last has the highest stamp and is
    // drawn first.
    std::uint64_t m_drawStamp = 0;
    std::list<std::unique_ptr<TSprite>>::iterator m_creationPlace;
    // Only sprites of a class with an Advance of its own are walked by AdvanceAll.
    bool m_advances = false;
    std::list<TSprite*>::iterator m_advancingPlace;
};

// A sprite that shows frame 0 of one picture, centred in its Width x Height.
class TImageSprite : public TSprite {
public:
    const TPicture* Image = nullptr;

    void Render(TBackBuffer& buffer) override;
    TRect GetBounds() const override;
    bool AppendDrawKey(std::vector<std::uint64_t>& key) const override;
    // The bounds and, a picture larger than the sprite, the picture.
    TRect PaintBounds() const override;
    // The rectangle the picture covers, centred in the sprite: larger than the bounds when the
    // picture is larger than the sprite.
    TRect PictureBounds() const;
};

// A sprite that draws a chip map of picture frames, once or tiled over the whole surface.
class TBackgroundSprite : public TSprite {
public:
    const TPicture* Image = nullptr;
    bool Tile = false;

    // The chip map becomes columns x rows cells, all 0; a size of 0 or less gives 0 x 0.
    void SetMapSize(int columns, int rows);
    int MapWidth() const { return m_columns; }
    int MapHeight() const { return m_rows; }
    int& Chip(int column, int row) {
        return m_chips[static_cast<std::size_t>(row) * m_columns + column];
    }

    void Render(TBackBuffer& buffer) override;
    TRect GetBounds() const override;
    // A single picture tiled over the surface is drawn whole, black where it is transparent.
    bool RenderOverBlack(TBackBuffer& buffer) override;
    bool AppendDrawKey(std::vector<std::uint64_t>& key) const override;

    bool TilesOnePicture() const;
    // Screen row y of a single picture tiled over the surface, ScreenWidth pixels, black where the
    // picture is transparent: what RenderOverBlack writes there. Only while TilesOnePicture and
    // Tile hold; valid until the picture changes.
    const std::uint16_t* TiledRow(int y);
    // Keeps the rows TiledRow returns valid for as long as it is held, the picture changed or not.
    std::shared_ptr<const std::vector<std::uint16_t>> KeepTiledRows() const { return m_strip; }
    // Whether the sprite, drawn once and not tiled, paints every pixel of `rect` itself.
    bool CoversOpaque(const TRect& rect) const;

private:
    void PrepareStrip();
    void CutSpans(int offset);
    void DrawMapAt(TBackBuffer& buffer, int left, int top) const;
    // With `whole`, every pixel is copied, black where the picture is transparent.
    void DrawTiledPicture(TBackBuffer& buffer, long long originX, long long originY, bool whole);
    int m_columns = 0;
    int m_rows = 0;
    std::vector<int> m_chips;

    // A tiled single picture is drawn row by row from a strip of the picture repeated across
    // the screen and one picture more, so each screen row costs a few long copies instead of
    // one short copy per tile.
    struct TStripSpan {
        int Start;
        int Length;
    };
    const TPicture* m_stripPicture = nullptr;
    int m_stripWidth = 0;
    // Height rows of m_stripWidth pixels, black if undrawn.
    std::shared_ptr<std::vector<std::uint16_t>> m_strip;
    std::vector<std::vector<TStripSpan>> m_stripSpans; // the drawn runs of each row
    // The runs of each row cut to the screen for the strip offset they were cut for (a picture
    // that stays in place is cut once), in screen columns.
    int m_clippedOffset = -1;
    std::vector<std::vector<TStripSpan>> m_clippedSpans;
    // Whether the picture last looked at by CoversOpaque has no transparent pixel.
    mutable const TPicture* m_opaqueChecked = nullptr;
    mutable bool m_opaque = false;
};

// Knows where the sprites of one Z are, so that drawing looks only at those on the screen
// instead of walking them all (the map's objects: ten thousand of them, a screenful shown).
class TSpriteLayerIndex {
public:
    virtual ~TSpriteLayerIndex() = default;
    // Appends every live sprite of the layer whose bounds overlap the screen (others may come
    // along) and returns how many live sprites the layer holds in all; nothing when it cannot
    // tell where they are. Drawing walks the layer instead whenever the count is not the one
    // the engine keeps.
    virtual std::optional<std::size_t> CollectOnScreen(std::vector<TSprite*>& out) const = 0;
};

// The engine root: keeps the creation order for updates, the Z order for drawing and the queue
// of killed sprites. Insertion, re-sorting and removal cost O(log n), never a walk over all.
class TSpriteEngine {
public:
    TSpriteEngine() = default;
    TSpriteEngine(const TSpriteEngine&) = delete;
    TSpriteEngine& operator=(const TSpriteEngine&) = delete;
    ~TSpriteEngine();

    // Creates a sprite: last in creation order, inserted into the drawing order with Z 0.
    template <typename T, typename... Args> T* Create(Args&&... args) {
        auto sprite = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = sprite.get();
        Adopt(std::move(sprite), 0, HasOwnAdvance<T>());
        return raw;
    }

    // The same as Create followed by SetZ(z), with one insertion into the drawing order
    // instead of two: the sprite ends up first among those of Z z either way.
    template <typename T, typename... Args> T* CreateWithZ(int z, Args&&... args) {
        auto sprite = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = sprite.get();
        Adopt(std::move(sprite), z, HasOwnAdvance<T>());
        return raw;
    }

    // Drawing asks `index` for the sprites of Z `z` on the screen (one layer at most; nullptr
    // ends it). The index must outlive the engine's drawing or be taken back first.
    void SetLayerIndex(int z, const TSpriteLayerIndex* index);

    // Destroys a sprite at once: it is neither advanced nor drawn again.
    void Destroy(TSprite* sprite);
    // Destroys the killed sprites, the last killed first.
    void ReleaseDead();
    // Advances the first n sprites in creation order, n read before the walk. What an Advance
    // throws passes through, and the engine is usable again afterwards.
    void AdvanceAll(int moveCount);
    // True while AdvanceAll walks the sprites: they may then be killed, not destroyed.
    bool Advancing() const { return m_advancing; }
    // Draws the visible sprites in Z order that overlap the surface.
    void RenderAll(TBackBuffer& buffer);
    // The frame of filling the surface with black and then RenderAll, without the fill when the
    // first sprite drawn can paint every pixel itself (RenderOverBlack).
    void RenderAllOverBlack(TBackBuffer& buffer);
    // The sprites RenderAll would draw now, in its order.
    void CollectToDraw(std::vector<TSprite*>& out);

    bool SurfaceReady = true;
    std::size_t Count() const { return m_creationOrder.size(); }
    std::size_t DeadCount() const { return m_deadQueue.size(); }
    // The sprites in drawing order, first drawn first.
    std::vector<TSprite*> DrawingOrder() const;
    std::vector<TSprite*> CreationOrder() const;
    // How many sprites the last drawing looked at (their visibility and bounds).
    std::size_t SpritesLookedAt() const { return m_lookedAt; }

private:
    friend class TSprite;
    struct TDrawKey {
        int Z;
        std::uint64_t Stamp;
        TSprite* Sprite;
        bool operator<(const TDrawKey& other) const {
            return Z != other.Z ? Z < other.Z : Stamp > other.Stamp;
        }
    };

    // Whether T, or a class between it and TSprite, has an Advance of its own: the others do
    // nothing when advanced and are left out of AdvanceAll's walk.
    template <typename T> static constexpr bool HasOwnAdvance() {
        return !std::is_same_v<decltype(&T::Advance), void (TSprite::*)(int)>;
    }
    void Adopt(std::unique_ptr<TSprite> sprite, int z, bool advances);
    // Calls draw(sprite) for every visible sprite that overlaps the surface, in drawing order.
    template <typename TDraw> void ForEachToDraw(TDraw&& draw);
    void InsertIntoDrawingOrder(TSprite* sprite);
    void RemoveFromDrawingOrder(TSprite* sprite);
    void QueueDead(TSprite* sprite);

    std::list<std::unique_ptr<TSprite>> m_creationOrder;
    std::list<TSprite*> m_advancingOrder; // the sprites that advance, in creation order
    std::set<TDrawKey> m_drawingOrder;
    const TSpriteLayerIndex* m_layerIndex = nullptr;
    int m_indexedZ = 0;
    std::size_t m_indexedCount = 0; // sprites in the drawing order with Z m_indexedZ
    std::vector<TSprite*> m_indexedOnScreen;
    std::size_t m_lookedAt = 0;
    std::vector<TSprite*> m_deadQueue;
    std::uint64_t m_nextStamp = 1;
    bool m_advancing = false;
};

} // namespace mapedit
