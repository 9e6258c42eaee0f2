/*
 * Gives sprites their bounds, drawing and draw keys, and runs the engine that owns, orders,
 * advances and releases them. Adopt enters a sprite into the creation order, the drawing order
 * and, if it advances, the list that AdvanceAll walks. Drawing goes from low Z to high, and within
 * one Z from the newest stamp to the oldest. Kill only queues a sprite, which stays drawn until
 * ReleaseDead destroys it. A background that tiles one picture is copied from a prepared strip,
 * wide enough to serve any horizontal shift.
 */
#include "sprites/sprite.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstring>
#include <iterator>

namespace mapedit {

namespace {

int Trunc(double value) {
    // Casting a double outside int's range is undefined, so such values are clamped first: 3e9
    // gives 2147483647.
    if (value > -2147483648.0 && value < 2147483647.0) {
        return static_cast<int>(value); // truncates toward zero
    }
    return static_cast<int>(std::clamp(std::trunc(value), -2147483648.0, 2147483647.0));
}

// Runs of drawn pixels up to this long (the ruler's grid lines crossing a row) are copied pixel by
// pixel; a call to memcpy for each would cost more than the copy.
constexpr int ShortSpan = 2;

// Right and Bottom are exclusive, so a sprite with Right 0 is off the surface. Size is not tested:
// an empty rectangle at 10, 10 still passes.
bool OverlapsSurface(const TRect& r) {
    return r.Left < ScreenWidth && r.Right > 0 && r.Top < ScreenHeight && r.Bottom > 0;
}

// Keeps the exact bits, so X 1.2 and 1.7 give different keys although both draw at 1. That costs a
// redraw, not a wrong picture.
std::uint64_t KeyOf(double value) {
    return std::bit_cast<std::uint64_t>(value);
}

std::uint64_t KeyOf(const void* pointer) {
    return reinterpret_cast<std::uintptr_t>(pointer);
}

// Going through the unsigned type avoids sign extension: -1 gives 0xFFFFFFFF in the low half and
// zeros above.
std::uint64_t KeyOf(int value) {
    return static_cast<std::uint32_t>(value);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TSprite

void TSprite::SetZ(int z) {
    // Returning here also keeps the stamp, so setting the same Z again does not move the sprite
    // among its equals.
    if (z == m_z) {
        return;
    }
    if (m_engine) {
        // The drawing order finds its entry by Z and stamp, so the sprite has to leave it under
        // the old Z. Coming back gives it a new stamp, which puts it beneath the others of the new
        // Z.
        m_engine->RemoveFromDrawingOrder(this);
        m_z = z;
        m_engine->InsertIntoDrawingOrder(this);
    } else {
        m_z = z;
    }
}

void TSprite::Kill() {
    // A second entry in the queue would make ReleaseDead destroy the sprite twice.
    if (m_dead) {
        return;
    }
    m_dead = true;
    if (m_engine) {
        m_engine->QueueDead(this);
    }
}

void TSprite::Advance(int) {}

void TSprite::Render(TBackBuffer&) {}

// False tells the caller that nothing was drawn: it must clear the buffer itself and then call
// Render.
bool TSprite::RenderOverBlack(TBackBuffer&) {
    return false;
}

// A type that does not describe its own drawing answers false, which stops callers from reusing
// its earlier pixels.
bool TSprite::AppendDrawKey(std::vector<std::uint64_t>&) const {
    return false;
}

void TSprite::RenderTwice(TBackBuffer& first, TBackBuffer& second) {
    Render(first);
    Render(second);
}

TRect TSprite::PaintBounds() const {
    return GetBounds();
}

TRect TSprite::GetBounds() const {
    const int left = Trunc(X);
    const int top = Trunc(Y);
    return {left, top, left + Width, top + Height};
}

// ---------------------------------------------------------------------------------------------
// TImageSprite

TRect TImageSprite::GetBounds() const {
    return TSprite::GetBounds();
}

TRect TImageSprite::PictureBounds() const {
    if (!Image) {
        return {};
    }
    const TRect bounds = GetBounds();
    // A picture smaller than its sprite is centred in it; C++ division truncates toward zero.
    const int left = bounds.Left + (Width - Image->Width()) / 2;
    // A larger picture hangs over both edges: 15 rows in a sprite 10 high give (10 - 15) / 2 = -2,
    // so two rows stick out above and three below.
    const int top = bounds.Top + (Height - Image->Height()) / 2;
    return {left, top, left + Image->Width(), top + Image->Height()};
}

TRect TImageSprite::PaintBounds() const {
    const TRect bounds = GetBounds();
    if (!Image) {
        return bounds;
    }
    const TRect picture = PictureBounds();
    // The union of both rectangles, because a picture larger than its sprite paints outside
    // GetBounds.
    return {std::min(bounds.Left, picture.Left), std::min(bounds.Top, picture.Top),
            std::max(bounds.Right, picture.Right), std::max(bounds.Bottom, picture.Bottom)};
}

void TImageSprite::Render(TBackBuffer& buffer) {
    if (!Image) {
        return;
    }
    const TRect picture = PictureBounds();
    Image->Draw(buffer, picture.Left, picture.Top, 0);
}

bool TImageSprite::AppendDrawKey(std::vector<std::uint64_t>& key) const {
    // Width and Height belong to the key because they decide where the picture is centred.
    key.insert(key.end(), {KeyOf(Image), KeyOf(X), KeyOf(Y), KeyOf(Width), KeyOf(Height)});
    return true;
}

// ---------------------------------------------------------------------------------------------
// TBackgroundSprite

void TBackgroundSprite::SetMapSize(int columns, int rows) {
    // One bad dimension empties the map: 5 by 0 is stored as 0 by 0, which Render skips.
    if (columns <= 0 || rows <= 0) {
        columns = 0;
        rows = 0;
    }
    m_columns = columns;
    m_rows = rows;
    // Every cell goes back to 0, even when the size stays the same; old cells are not carried
    // over.
    m_chips.assign(static_cast<std::size_t>(columns) * rows, 0);
}

TRect TBackgroundSprite::GetBounds() const {
    // The repetitions fill the surface wherever X and Y stand, so a tiled sprite passes the
    // engine's overlap test at any position.
    if (Tile) {
        return {0, 0, ScreenWidth, ScreenHeight};
    }
    const int left = Trunc(X);
    const int top = Trunc(Y);
    const int width = Image ? Image->Width() * m_columns : 0;
    const int height = Image ? Image->Height() * m_rows : 0;
    return {left, top, left + width, top + height};
}

void TBackgroundSprite::DrawMapAt(TBackBuffer& buffer, int left, int top) const {
    const int w = Image->Width();
    const int h = Image->Height();
    for (int row = 0; row < m_rows; ++row) {
        for (int column = 0; column < m_columns; ++column) {
            // Cells are stored row by row: in a map 4 columns wide, column 1 of row 2 is cell 2 *
            // 4 + 1 = 9.
            Image->Draw(buffer, left + column * w, top + row * h,
                        m_chips[static_cast<std::size_t>(row) * m_columns + column]);
        }
    }
}

void TBackgroundSprite::Render(TBackBuffer& buffer) {
    if (!Image || m_columns < 1 || m_rows < 1) {
        return;
    }
    if (!Tile) {
        DrawMapAt(buffer, Trunc(X), Trunc(Y));
        return;
    }
    if (TilesOnePicture()) {
        DrawTiledPicture(buffer, static_cast<long long>(std::trunc(X)),
                         static_cast<long long>(std::trunc(Y)), false);
        return;
    }
    // One repetition has its corner at (trunc X, trunc Y); start at the last repetition that
    // still reaches into the surface from the left and top.
    const long long mapWidth = static_cast<long long>(Image->Width()) * m_columns;
    const long long mapHeight = static_cast<long long>(Image->Height()) * m_rows;
    const long long originX = static_cast<long long>(std::trunc(std::fmod(X, double(mapWidth))));
    const long long originY = static_cast<long long>(std::trunc(std::fmod(Y, double(mapHeight))));
    // fmod and % keep the sign, so a negative remainder is lifted first. With a map 100 wide, X
    // -30 gives 70 here and -30 after the step below; X 230 gives 30 and then -70. The start is
    // thus at or left of column 0, less than one map away.
    long long startX = ((originX % mapWidth) + mapWidth) % mapWidth;
    long long startY = ((originY % mapHeight) + mapHeight) % mapHeight;
    if (startX > 0) {
        startX -= mapWidth;
    }
    if (startY > 0) {
        startY -= mapHeight;
    }
    for (long long y = startY; y < ScreenHeight; y += mapHeight) {
        for (long long x = startX; x < ScreenWidth; x += mapWidth) {
            DrawMapAt(buffer, static_cast<int>(x), static_cast<int>(y));
        }
    }
}

bool TBackgroundSprite::TilesOnePicture() const {
    // The size is tested first, as an empty map has no m_chips[0].
    return m_columns == 1 && m_rows == 1 && m_chips[0] == 0;
}

bool TBackgroundSprite::RenderOverBlack(TBackBuffer& buffer) {
    if (!Image || !Tile || !TilesOnePicture()) {
        return false;
    }
    // The strip holds 0 where the picture is transparent, so copying whole rows gives what
    // clearing and then drawing would, without the clearing.
    DrawTiledPicture(buffer, static_cast<long long>(std::trunc(X)),
                     static_cast<long long>(std::trunc(Y)), true);
    return true;
}

bool TBackgroundSprite::AppendDrawKey(std::vector<std::uint64_t>& key) const {
    // The dimensions go in with the cells, so 2 by 3 and 3 by 2 maps with the same cells have
    // different keys.
    key.insert(key.end(), {KeyOf(Image), KeyOf(X), KeyOf(Y), std::uint64_t{Tile}, KeyOf(m_columns),
                           KeyOf(m_rows)});
    for (const int chip : m_chips) {
        key.push_back(KeyOf(chip));
    }
    return true;
}

const std::uint16_t* TBackgroundSprite::TiledRow(int y) {
    assert(Image && Tile && TilesOnePicture() && "a tiled row of a sprite that tiles no picture");
    PrepareStrip();
    const long long originX = static_cast<long long>(std::trunc(X));
    const long long originY = static_cast<long long>(std::trunc(Y));
    const int w = Image->Width();
    const int h = Image->Height();
    // As DrawTiledPicture: strip column s shows picture column s mod w.
    const int offset = static_cast<int>(((-originX) % w + w) % w);
    const int row = static_cast<int>(((y - originY) % h + h) % h);
    // The result points at ScreenWidth pixels inside the strip. They last as long as the strip
    // does, and a change of Image replaces it, so whoever reads them later must hold a share of
    // it.
    return m_strip->data() + static_cast<std::size_t>(row) * m_stripWidth + offset;
}

bool TBackgroundSprite::CoversOpaque(const TRect& rect) const {
    if (!Image || Tile || !TilesOnePicture()) {
        return false;
    }
    const TRect bounds = GetBounds();
    if (bounds.Left > rect.Left || bounds.Top > rect.Top || bounds.Right < rect.Right ||
        bounds.Bottom < rect.Bottom) {
        return false;
    }
    // The scan is done once for each change of Image and its answer is remembered. One transparent
    // pixel anywhere in the picture makes it false, even outside rect.
    if (m_opaqueChecked != Image) {
        m_opaqueChecked = Image;
        m_opaque = true;
        const std::uint16_t key = ToRgb565(Image->TransparentColor());
        for (int y = 0; Image->Transparent() && m_opaque && y < Image->Height(); ++y) {
            for (int x = 0; x < Image->Width(); ++x) {
                if (Image->Pixel(x, y) == key) {
                    m_opaque = false;
                    break;
                }
            }
        }
    }
    return m_opaque;
}

void TBackgroundSprite::PrepareStrip() {
    if (m_stripPicture == Image) {
        return;
    }
    const int w = Image->Width();
    const int h = Image->Height();
    m_stripPicture = Image;
    // No real offset is negative, so the next drawing by spans has to cut them anew for this
    // picture.
    m_clippedOffset = -1;
    // The extra picture width leaves ScreenWidth columns after any offset from 0 to w - 1, so a
    // screen row is read in one piece without wrapping.
    m_stripWidth = ScreenWidth + w;
    // A new strip, not the old one refilled: frames not yet shown may still read the old one.
    m_strip =
        std::make_shared<std::vector<std::uint16_t>>(static_cast<std::size_t>(m_stripWidth) * h);
    m_stripSpans.assign(static_cast<std::size_t>(h), {});
    const std::uint16_t key = ToRgb565(Image->TransparentColor());
    for (int row = 0; row < h; ++row) {
        std::uint16_t* strip = m_strip->data() + static_cast<std::size_t>(row) * m_stripWidth;
        int runStart = -1;
        // Goes one step past the last column, where drawn is false, so that a run reaching the end
        // is closed too.
        for (int x = 0; x <= m_stripWidth; ++x) {
            const bool drawn =
                x < m_stripWidth && !(Image->Transparent() && Image->Pixel(x % w, row) == key);
            if (x < m_stripWidth) {
                strip[x] = drawn ? Image->Pixel(x % w, row) : 0;
            }
            if (drawn && runStart < 0) {
                runStart = x;
            } else if (!drawn && runStart >= 0) {
                m_stripSpans[row].push_back({runStart, x - runStart});
                runStart = -1;
            }
        }
    }
}

void TBackgroundSprite::CutSpans(int offset) {
    m_clippedOffset = offset;
    m_clippedSpans.resize(m_stripSpans.size());
    for (std::size_t row = 0; row < m_stripSpans.size(); ++row) {
        std::vector<TStripSpan>& clipped = m_clippedSpans[row];
        clipped.clear();
        for (const TStripSpan& span : m_stripSpans[row]) {
            // Spans turn from strip columns into screen columns. With offset 7, a span with Start
            // 5 and Length 10 loses its first two pixels and becomes Start 0, Length 8.
            const int left = std::max(span.Start, offset);
            const int right = std::min(span.Start + span.Length, offset + ScreenWidth);
            if (right > left) {
                clipped.push_back({left - offset, right - left});
            }
        }
    }
}

void TBackgroundSprite::DrawTiledPicture(TBackBuffer& buffer, long long originX, long long originY,
                                         bool whole) {
    PrepareStrip();
    const int w = Image->Width();
    const int h = Image->Height();
    // Strip column s shows picture column s mod w; screen column x must show (x - originX) mod w.
    const int offset = static_cast<int>(((-originX) % w + w) % w);
    // Spans depend on the horizontal offset alone; a vertical move only picks other rows, so the
    // cut spans are used again.
    if (!whole && m_clippedOffset != offset) {
        CutSpans(offset);
    }
    for (int y = 0; y < ScreenHeight; ++y) {
        // Adding h before the second % keeps the row from being negative: with h 8 and originY 3,
        // y 0 gives -3, then 5.
        const int row = static_cast<int>(((y - originY) % h + h) % h);
        const std::uint16_t* strip = m_strip->data() + static_cast<std::size_t>(row) * m_stripWidth;
        std::uint16_t* target = buffer.Row(y);
        if (whole) {
            std::memcpy(target, strip + offset, ScreenWidth * sizeof(std::uint16_t));
            continue;
        }
        const std::uint16_t* source = strip + offset;
        for (const TStripSpan& span : m_clippedSpans[row]) {
            if (span.Length > ShortSpan) {
                std::memcpy(target + span.Start, source + span.Start,
                            static_cast<std::size_t>(span.Length) * sizeof(std::uint16_t));
            } else {
                for (int x = span.Start; x < span.Start + span.Length; ++x) {
                    target[x] = source[x];
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// TSpriteEngine

TSpriteEngine::~TSpriteEngine() {
    // m_creationOrder owns the sprites, so these two collections of plain pointers are emptied
    // before it.
    m_drawingOrder.clear();
    m_deadQueue.clear();
    m_creationOrder.clear();
}

void TSpriteEngine::Adopt(std::unique_ptr<TSprite> sprite, int z, bool advances) {
    TSprite* raw = sprite.get();
    raw->m_engine = this;
    m_creationOrder.push_back(std::move(sprite));
    // The place is remembered so that Destroy can take the sprite out without searching.
    raw->m_creationPlace = std::prev(m_creationOrder.end());
    raw->m_advances = advances;
    if (advances) {
        m_advancingOrder.push_back(raw);
        raw->m_advancingPlace = std::prev(m_advancingOrder.end());
    }
    // Set before the insertion, which files the sprite under m_z.
    raw->m_z = z;
    InsertIntoDrawingOrder(raw);
}

void TSpriteEngine::InsertIntoDrawingOrder(TSprite* sprite) {
    // Stamps only grow, and within one Z the highest is drawn first, so the sprite inserted last
    // lies beneath its equals.
    sprite->m_drawStamp = m_nextStamp++;
    m_drawingOrder.insert({sprite->m_z, sprite->m_drawStamp, sprite});
    // This count is what ForEachToDraw holds the index's answer against, so it has to follow each
    // insertion and removal in the layer.
    if (m_layerIndex && sprite->m_z == m_indexedZ) {
        ++m_indexedCount;
    }
}

void TSpriteEngine::RemoveFromDrawingOrder(TSprite* sprite) {
    if (m_drawingOrder.erase({sprite->m_z, sprite->m_drawStamp, sprite}) != 0 && m_layerIndex &&
        sprite->m_z == m_indexedZ) {
        --m_indexedCount;
    }
}

void TSpriteEngine::SetLayerIndex(int z, const TSpriteLayerIndex* index) {
    m_layerIndex = index;
    m_indexedZ = z;
    m_indexedCount = 0;
    if (index) {
        // Within a Z the highest stamp comes first, so a key with the largest stamp stands at the
        // front of its layer. The two bounds therefore enclose exactly the sprites of Z z.
        const auto first = m_drawingOrder.lower_bound({z, UINT64_MAX, nullptr});
        const auto last = m_drawingOrder.lower_bound({z + 1, UINT64_MAX, nullptr});
        m_indexedCount = static_cast<std::size_t>(std::distance(first, last));
    }
}

void TSpriteEngine::QueueDead(TSprite* sprite) {
    m_deadQueue.push_back(sprite);
}

void TSpriteEngine::Destroy(TSprite* sprite) {
    assert(sprite && sprite->m_engine == this && "destroying a sprite of another engine");
    // Erasing from the advancing list could pull away the entry AdvanceAll is standing on.
    assert(!m_advancing && "sprites are killed, not destroyed, during AdvanceAll");
    RemoveFromDrawingOrder(sprite);
    if (sprite->m_dead) {
        // Rare: a killed sprite destroyed before its release. Kills are few per tick.
        const auto queued = std::find(m_deadQueue.begin(), m_deadQueue.end(), sprite);
        if (queued != m_deadQueue.end()) {
            m_deadQueue.erase(queued);
        }
    }
    if (sprite->m_advances) {
        m_advancingOrder.erase(sprite->m_advancingPlace);
    }
    // Erasing the owning entry deletes the sprite, so this comes last and the pointer is dead
    // afterwards.
    m_creationOrder.erase(sprite->m_creationPlace);
}

void TSpriteEngine::ReleaseDead() {
    // The queue is tested afresh each time round, so a sprite killed while another is being
    // destroyed is released as well.
    while (!m_deadQueue.empty()) {
        TSprite* sprite = m_deadQueue.back();
        m_deadQueue.pop_back();
        sprite->m_dead = false; // keeps Destroy from looking for it in the queue
        Destroy(sprite);
    }
}

void TSpriteEngine::AdvanceAll(int moveCount) {
    struct TAdvancingFlag {
        bool& Flag;
        explicit TAdvancingFlag(bool& flag) : Flag(flag) { Flag = true; }
        // The destructor resets the flag even when a sprite's Advance throws.
        ~TAdvancingFlag() { Flag = false; }
        TAdvancingFlag(const TAdvancingFlag&) = delete;
        TAdvancingFlag& operator=(const TAdvancingFlag&) = delete;
    } advancing(m_advancing);
    // Sprites whose Advance is TSprite's do nothing here and are not in this list.
    const std::size_t n = m_advancingOrder.size();
    auto it = m_advancingOrder.begin();
    for (std::size_t i = 0; i < n; ++i, ++it) {
        TSprite* sprite = *it;
        // Kill leaves Moving as it is, so a sprite killed earlier in this pass still advances if
        // Moving is set.
        if (sprite->Moving) {
            sprite->Advance(moveCount);
        }
    }
}

// Hands draw the visible sprites that overlap the surface, lowest first. The walk holds an
// iterator into the drawing order, so draw must not add, remove or re-layer sprites.
template <typename TDraw> void TSpriteEngine::ForEachToDraw(TDraw&& draw) {
    m_lookedAt = 0;
    for (auto it = m_drawingOrder.begin(); it != m_drawingOrder.end();) {
        if (m_layerIndex && it->Z == m_indexedZ) {
            // The indexed layer: only the sprites the index finds on the screen, plus the killed
            // ones not yet released (still drawn, and no longer the index's), in the same order
            // a walk would draw them.
            const int z = m_indexedZ;
            m_indexedOnScreen.clear();
            const std::optional<std::size_t> live =
                m_layerIndex->CollectOnScreen(m_indexedOnScreen);
            std::size_t dead = 0;
            for (TSprite* sprite : m_deadQueue) {
                if (sprite->m_z == z) {
                    m_indexedOnScreen.push_back(sprite);
                    ++dead;
                }
            }
            // The index's answer is used only if its count and the killed sprites make up the
            // whole layer: 497 and 3 match a layer of 500. With 496, or no count at all, the layer
            // is walked instead.
            if (live && *live + dead == m_indexedCount) {
                const auto later = [](const TSprite* a, const TSprite* b) {
                    return a->m_drawStamp > b->m_drawStamp;
                };
                // A map loaded row by row is found in the order of its creation: the reverse
                // of the drawing order, which needs no sort.
                const auto found = m_indexedOnScreen.rbegin();
                if (std::is_sorted(found, m_indexedOnScreen.rend(), later)) {
                    std::reverse(m_indexedOnScreen.begin(), m_indexedOnScreen.end());
                } else {
                    std::sort(m_indexedOnScreen.begin(), m_indexedOnScreen.end(), later);
                }
                m_lookedAt += m_indexedOnScreen.size();
                for (TSprite* sprite : m_indexedOnScreen) {
                    // The killed sprites were added wherever they stand, so visibility and
                    // position are tested here too.
                    if (sprite->Visible && OverlapsSurface(sprite->GetBounds())) {
                        draw(sprite);
                    }
                }
                // Jumps to the first sprite of a higher Z, past the rest of the layer.
                it = m_drawingOrder.lower_bound({z + 1, UINT64_MAX, nullptr});
                continue;
            }
            // The index does not know every sprite of the layer: walk it.
            for (; it != m_drawingOrder.end() && it->Z == z; ++it) {
                ++m_lookedAt;
                if (it->Sprite->Visible && OverlapsSurface(it->Sprite->GetBounds())) {
                    draw(it->Sprite);
                }
            }
            continue;
        }
        TSprite* sprite = it->Sprite;
        ++m_lookedAt;
        if (sprite->Visible && OverlapsSurface(sprite->GetBounds())) {
            draw(sprite);
        }
        ++it;
    }
}

void TSpriteEngine::CollectToDraw(std::vector<TSprite*>& out) {
    out.clear();
    ForEachToDraw([&](TSprite* sprite) { out.push_back(sprite); });
}

void TSpriteEngine::RenderAll(TBackBuffer& buffer) {
    if (!SurfaceReady) {
        return;
    }
    ForEachToDraw([&](TSprite* sprite) { sprite->Render(buffer); });
}

void TSpriteEngine::RenderAllOverBlack(TBackBuffer& buffer) {
    if (!SurfaceReady) {
        // The frame is still cleared, so no old picture remains; RenderAll leaves the buffer
        // untouched in this case.
        buffer.Fill(0);
        return;
    }
    bool first = true;
    ForEachToDraw([&](TSprite* sprite) {
        if (first) {
            first = false;
            // Only the lowest sprite may replace the clearing, as filling with black later would
            // wipe out what is already drawn.
            if (sprite->RenderOverBlack(buffer)) {
                return;
            }
            buffer.Fill(0);
        }
        sprite->Render(buffer);
    });
    // No sprite was drawn, so nothing has cleared the buffer yet.
    if (first) {
        buffer.Fill(0);
    }
}

// A copy, lowest sprite first. Later changes of order do not reach it, and its pointers hold only
// until their sprites are destroyed.
std::vector<TSprite*> TSpriteEngine::DrawingOrder() const {
    std::vector<TSprite*> order;
    order.reserve(m_drawingOrder.size());
    for (const TDrawKey& key : m_drawingOrder) {
        order.push_back(key.Sprite);
    }
    return order;
}

// Oldest first, with killed sprites included until they are released.
std::vector<TSprite*> TSpriteEngine::CreationOrder() const {
    std::vector<TSprite*> order;
    order.reserve(m_creationOrder.size());
    for (const auto& sprite : m_creationOrder) {
        order.push_back(sprite.get());
    }
    return order;
}

} // namespace mapedit
