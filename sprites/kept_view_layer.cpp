/*
 * Makes a frame's top rows from remembered pixels laid over a moving backdrop, and leaves the rows
 * below alone while nothing in them has changed. Render collects the sprites, Classify splits them
 * and builds a key, Learn refreshes the remembered pixels once a new key repeats, and Compose
 * makes the rows or leaves them to a TDeferredRows. That object shares ownership of the pixels it
 * reads, so it can still make its rows after a later frame has been drawn.
 */
#include "sprites/kept_view_layer.h"

#include <algorithm>
#include <utility>

namespace mapedit {

// ---------------------------------------------------------------------------------------------
// TDeferredRows

const std::uint16_t* TDeferredRows::Under(int y) const {
    return m_kept && y >= 0 && y < Rows() ? m_under[static_cast<std::size_t>(y)] : nullptr;
}

bool TDeferredRows::Row(int y, std::uint16_t* out) const {
    const std::uint16_t* under = Under(y);
    if (!under) {
        return false;
    }
    m_kept->ComposeRow(y, under, out);
    return true;
}

bool TDeferredRows::RowAs(int y, const TPixelFormat32& format, std::uint32_t* out) const {
    const std::uint16_t* under = Under(y);
    if (!under) {
        return false;
    }
    // m_under points into m_backdropRows, so the difference is the row's index in that vector.
    m_kept->ComposeRowAs(y, format, m_backdropRows,
                         static_cast<std::size_t>(under - m_backdropRows->data()), out);
    return true;
}

void TDeferredRows::WriteInto(TBackBuffer& buffer) {
    for (int y = 0; y < Rows(); ++y) {
        // Row writes nothing for a row that was not left out, so what the buffer already holds
        // there stays.
        Row(y, buffer.Row(y));
    }
    Clear();
}

void TDeferredRows::Clear() {
    // Giving up this share lets Learn write into the same set again; it does so only when nobody
    // else holds it.
    m_kept.reset();
    m_backdropRows.reset();
    m_under.clear();
}

// ---------------------------------------------------------------------------------------------
// TKeptViewLayer

TKeptViewLayer::TKeptViewLayer(const TScene& scene)
    : m_scene(scene), m_drawnOver(static_cast<std::size_t>(std::max(scene.KeptRows, 0))) {}

bool TKeptViewLayer::Classify() {
    m_keptSprites.clear();
    m_drawnSprites.clear();
    m_key.clear();
    TBackgroundSprite* backdrop = m_scene.Backdrop;
    TBackgroundSprite* cover = m_scene.Cover;
    if (m_toDraw.empty() || m_toDraw.front() != backdrop || !backdrop->Image || !backdrop->Tile ||
        !backdrop->TilesOnePicture() || !cover || !cover->Visible ||
        !cover->CoversOpaque({0, m_scene.KeptRows, ScreenWidth, ScreenHeight})) {
        return false;
    }
    // Starts after the backdrop, which Compose lays in itself and which therefore belongs to
    // neither list.
    for (std::size_t i = 1; i < m_toDraw.size(); ++i) {
        TSprite* sprite = m_toDraw[i];
        const TRect paint = sprite->PaintBounds();
        // Bottom is exclusive. With KeptRows 400, a sprite painting from 390 to 410 is in both
        // parts, since 390 < 400 and 410 > 400.
        const bool inKeptRows = paint.Top < m_scene.KeptRows;
        const bool belowKeptRows = paint.Bottom > m_scene.KeptRows;
        const bool onTop = sprite->Z() >= m_scene.TopZ;
        if (!onTop && inKeptRows) {
            // Below the cover its pixels are hidden; above the cover's Z they would not be.
            if (belowKeptRows && sprite->Z() >= cover->Z()) {
                return false;
            }
            // Entries follow the drawing order, so two sprites changing places change the key even
            // if each still draws the same.
            m_key.push_back(reinterpret_cast<std::uintptr_t>(sprite));
            if (!sprite->AppendDrawKey(m_key)) {
                return false;
            }
            m_keptSprites.push_back(sprite);
        } else if (onTop || sprite->Z() >= cover->Z()) {
            m_drawnSprites.push_back(sprite);
        }
        // Anything else lies wholly under the cover.
    }
    return true;
}

void TKeptViewLayer::Learn() {
    // A frame not yet shown may read the kept pixels: learn into a set no frame reads.
    if (m_pixels && m_pixels.use_count() > 1) {
        if (m_spare && m_spare.use_count() == 1) {
            std::swap(m_pixels, m_spare);
        } else {
            // There is no spare, or a frame reads that one too. The current set becomes the spare,
            // its readers keep their shares, and a new set is made below.
            m_spare = std::exchange(m_pixels, nullptr);
        }
    }
    if (!m_pixels) {
        m_pixels = std::make_shared<TKeptPixels>(m_scene.KeptRows);
    }
    const TRect rows{0, 0, ScreenWidth, m_scene.KeptRows};
    // A pixel left black in one buffer and white in the other was drawn by none of the kept
    // sprites.
    m_overBlack.FillRect(rows, 0);
    m_overWhite.FillRect(rows, 0xFFFF);
    for (TSprite* sprite : m_keptSprites) {
        sprite->RenderTwice(m_overBlack, m_overWhite);
    }
    m_pixels->Learn(m_overBlack, m_overWhite);
    m_keptKey = m_key;
    ++m_learnt;
}

bool TKeptViewLayer::KeyBelow(const TDrawnBelow* below) {
    const int rows = m_scene.KeptRows;
    m_belowKey.clear();
    for (TSprite* sprite : m_drawnSprites) {
        const TRect paint = sprite->PaintBounds();
        if (paint.Bottom <= rows || paint.Top >= paint.Bottom || paint.Left >= paint.Right) {
            continue; // above the rows, or drawing nothing
        }
        if (paint.Top < rows) {
            return false; // drawn over both, its upper part would be drawn over itself
        }
        m_belowKey.push_back(reinterpret_cast<std::uintptr_t>(sprite));
        if (!sprite->AppendDrawKey(m_belowKey)) {
            return false;
        }
    }
    if (below && below->Draw) {
        if (!below->Key) {
            return false;
        }
        // The size goes in as well, so a drawing with an empty key (one entry, 0) differs from no
        // drawing at all.
        m_belowKey.push_back(below->Key->size());
        m_belowKey.insert(m_belowKey.end(), below->Key->begin(), below->Key->end());
    }
    return true;
}

TKeptViewLayer::TBelowRecord& TKeptViewLayer::RecordOf(const TBackBuffer& buffer) {
    ++m_renders;
    TBelowRecord* record = &m_records[0];
    for (TBelowRecord& candidate : m_records) {
        if (candidate.Pixels == buffer.Data()) {
            candidate.LastUsed = m_renders;
            return candidate;
        }
        // The record used longest ago is given up: with LastUsed 7 and 9, a third buffer takes
        // over the one with 7.
        if (candidate.LastUsed < record->LastUsed) {
            record = &candidate;
        }
    }
    record->Pixels = buffer.Data();
    record->LastUsed = m_renders;
    record->Known = false;
    return *record;
}

void TKeptViewLayer::NoteBelow(TBelowRecord& record, bool keyed) {
    record.Known = keyed;
    if (!keyed) {
        m_lastBelowKeyed = false;
        m_belowGeneration = 0;
        return;
    }
    record.Key = m_belowKey;
    // Only the frame before is compared. Keys A, A, B, A give numbers 1, 1, 2, 3, say: the return
    // to A costs a new number, but equal numbers still mean equal pixels.
    if (!m_lastBelowKeyed || m_lastBelowKey != m_belowKey) {
        m_lastBelowKey = m_belowKey;
        m_lastBelowKeyed = true;
        m_belowGeneration = NewUniqueKey();
    }
}

void TKeptViewLayer::Render(TSpriteEngine& engine, TBackBuffer& buffer, TDeferredRows* deferred,
                            const TDrawnBelow* below) {
    m_lastComposed = false;
    m_lastKeptBelow = false;
    if (deferred) {
        deferred->Clear();
    }
    // Until the frame is drawn whole, its buffer's rows below follow no key: a drawing that
    // throws half way leaves them unknown.
    TBelowRecord& record = RecordOf(buffer);
    const bool belowKnown = record.Known;
    record.Known = false;
    const auto drawBelow = [&] {
        if (below && below->Draw) {
            below->Draw(buffer);
        }
    };
    if (!Enabled || !engine.SurfaceReady) {
        // A key from before this frame must not pass for that of the frame just before the next
        // one.
        m_lastKey.clear();
        engine.RenderAllOverBlack(buffer);
        drawBelow();
        NoteBelow(record, false);
        return;
    }
    engine.CollectToDraw(m_toDraw);
    const bool keepable = Classify();
    const bool belowKeyed = keepable && KeyBelow(below);
    // Learns a key that differs from the kept one but repeats the last frame's. For keys A, A, B,
    // B the first frame is drawn plainly, the second learns A and is composed, the third is plain
    // and the fourth learns B.
    if (keepable && !(m_pixels && m_key == m_keptKey) && m_key == m_lastKey) {
        Learn();
    }
    // From here on m_lastKey holds this frame's key and m_key the one before.
    std::swap(m_lastKey, m_key);
    if (!keepable) {
        m_lastKey.clear();
    }
    if (!keepable || !m_pixels || m_lastKey != m_keptKey) {
        engine.RenderAllOverBlack(buffer);
        drawBelow();
        NoteBelow(record, belowKeyed);
        return;
    }
    m_lastComposed = true;
    // Decided before NoteBelow overwrites record.Key with this frame's key.
    m_lastKeptBelow = belowKeyed && belowKnown && record.Key == m_belowKey;
    Compose(buffer, deferred);
    for (TSprite* sprite : m_drawnSprites) {
        // When the lower rows are kept, only sprites ending at or above the edge are drawn.
        // KeyBelow has already refused a frame in which one that draws something crosses it.
        if (!m_lastKeptBelow || sprite->PaintBounds().Bottom <= m_scene.KeptRows) {
            sprite->Render(buffer);
        }
    }
    if (!m_lastKeptBelow) {
        drawBelow();
    }
    NoteBelow(record, belowKeyed);
}

void TKeptViewLayer::Compose(TBackBuffer& buffer, TDeferredRows* deferred) {
    const int rows = m_scene.KeptRows;
    // The rows a sprite on top draws over are made in the buffer, for it to draw on.
    std::fill(m_drawnOver.begin(), m_drawnOver.end(), std::uint8_t{0});
    for (const TSprite* sprite : m_drawnSprites) {
        const TRect paint = sprite->PaintBounds();
        // A sprite with no column on the screen changes no row, so it holds none back from being
        // deferred.
        if (paint.Left >= paint.Right || paint.Right <= 0 || paint.Left >= ScreenWidth) {
            continue;
        }
        for (int y = std::max(paint.Top, 0); y < std::min(paint.Bottom, rows); ++y) {
            m_drawnOver[static_cast<std::size_t>(y)] = 1;
        }
    }
    TBackgroundSprite& backdrop = *m_scene.Backdrop;
    if (deferred) {
        deferred->m_under.assign(static_cast<std::size_t>(rows), nullptr);
    }
    bool anyDeferred = false;
    for (int y = 0; y < rows; ++y) {
        const std::uint16_t* under = backdrop.TiledRow(y);
        if (deferred && m_drawnOver[static_cast<std::size_t>(y)] == 0) {
            deferred->m_under[static_cast<std::size_t>(y)] = under;
            anyDeferred = true;
        } else {
            m_pixels->ComposeRow(y, under, buffer.Row(y));
        }
    }
    if (deferred) {
        if (anyDeferred) {
            // These shares keep both sources unchanged for the deferred frame: Learn sees the
            // extra user and writes elsewhere, and a change of the backdrop's picture makes a new
            // strip.
            deferred->m_kept = m_pixels;
            deferred->m_backdropRows = backdrop.KeepTiledRows();
        } else {
            // Empties the row list too, so that Rows() is 0 when nothing was left out.
            deferred->Clear();
        }
    }
}

} // namespace mapedit
