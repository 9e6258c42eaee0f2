// The map view's objects, grid and markers kept between ticks, and its rows made from them as they
// are shown, must change no pixel on the screen: a scripted session is run twice, with and
// without keeping, and every frame both put on a window is compared byte for byte, in 32- and
// 16-bit windows, at 1:1, scaled, letterboxed and shrunk.
#include "editor_harness.h"
#include "map/object_catalogue.h"
#include "palette/panel_layout.h"
#include "platform/surface_presenter.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace mapedit::testing {
namespace {

struct TWindowCase {
    const char* Title;
    int Width;
    int Height;
    std::uint32_t Format;
};

// The screen is 4:3, so 1280 by 1024 leaves bars, and 2100 by 1540 is 52 and 4 pixels more than
// twice its size. The shapes are repeated over pixel formats because each format needs its own
// conversion from the 16-bit frame.
constexpr std::array<TWindowCase, 7> WindowCases{{
    {"XRGB8888 1:1", 1024, 768, SDL_PIXELFORMAT_RGB888},
    {"XRGB8888 twice", 2048, 1536, SDL_PIXELFORMAT_RGB888},
    {"XRGB8888 letterboxed", 1280, 1024, SDL_PIXELFORMAT_RGB888},
    {"XBGR8888 1:1 (by table)", 1024, 768, SDL_PIXELFORMAT_BGR888},
    {"RGB565 1:1", 1024, 768, SDL_PIXELFORMAT_RGB565},
    {"RGB565 twice, letterboxed", 2100, 1540, SDL_PIXELFORMAT_RGB565},
    {"XRGB8888 shrunk", 800, 600, SDL_PIXELFORMAT_RGB888},
}};

using TSurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// One editor and what its frames look like on a window of each case.
struct TShown {
    // Surfaces and presenters share the index of their window case. A presenter stays with its
    // window for the whole session, so anything it carries from one frame to the next is under
    // test too.
    explicit TShown(bool kept) {
        // The switch is set before the first scripted action; it is the one difference between the
        // two editors.
        Editor.F().KeptView->Enabled = kept;
        for (const TWindowCase& c : WindowCases) {
            Surfaces.emplace_back(SDL_CreateRGBSurfaceWithFormat(
                                      0, c.Width, c.Height, SDL_BITSPERPIXEL(c.Format), c.Format),
                                  &SDL_FreeSurface);
            Presenters.push_back(std::make_unique<TSurfacePresenter>());
        }
    }
    // Puts the frame the editor last presented on every window, as the platform would.
    void Show() {
        const TFakePlatform& p = Editor.Platform;
        // Until the editor has presented a frame there are no pixels to draw, and the surfaces
        // stay as they were created.
        if (!p.LastPixels) {
            return;
        }
        for (std::size_t i = 0; i < Surfaces.size(); ++i) {
            // The hints go along with the frame they were given for; a wrong hint in either editor
            // would show up as a difference between the windows.
            Presenters[i]->Draw(p.LastPixels, ScreenWidth, ScreenHeight, Surfaces[i].get(),
                                p.LastHints);
        }
    }
    TEditorHarness Editor;
    std::vector<TSurfacePtr> Surfaces;
    std::vector<std::unique_ptr<TSurfacePresenter>> Presenters;
};

// Cells count from 1 on both axes, and the code function gets them in that form.
TMapSnapshot MapOf(int width, int height, std::uint16_t (*code)(int c, int r)) {
    TMapSnapshot map;
    map.Width = width;
    map.Height = height;
    for (int r = 1; r <= height; ++r) {
        for (int c = 1; c <= width; ++c) {
            map.Codes(c, r) = code(c, r);
        }
    }
    return map;
}

// Cells are numbered by the grid's width, not the map's, so a cell has the same code on a map of
// any size: (1, 2) is number MaxMapWidth even when the map is 9 wide.
std::uint16_t EveryObject(int c, int r) {
    const int cell = (r - 1) * MaxMapWidth + (c - 1);
    return static_cast<std::uint16_t>(FirstObjectCode + cell % LastObjectCode);
}

// Objects, and codes without a picture (markers) in every seventh cell.
std::uint16_t WithMarkers(int c, int r) {
    // In row 1 the markers fall in columns 2, 9, 16 and so on; each row below shifts them by two
    // columns. Cell (2, 1) gives 6 + 1 = 7 and so code 902.
    return (c * 3 + r) % 7 == 0 ? static_cast<std::uint16_t>(900 + c) : EveryObject(c, r);
}

// Runs two editors in step, one drawing everything and one keeping pixels, and compares them after
// each action. An action is called twice, once per editor, so it must not depend on anything its
// first call changed.
class TTwins {
public:
    // Does the same to both editors, then compares what they show.
    void Both(const std::function<void(TEditorHarness&)>& action, const std::string& what) {
        action(m_plain.Editor);
        action(m_kept.Editor);
        Compare(what);
    }
    void Hold(TInputStates keys, int ticks, const std::string& what) {
        for (int i = 0; i < ticks; ++i) {
            Both([&](TEditorHarness& e) { e.Hold(keys); }, what + ", tick " + std::to_string(i));
        }
    }
    std::size_t Composed = 0;  // frames whose map view was made from the kept pixels
    std::size_t KeptBelow = 0; // frames that left the panel's rows as the buffer held them

private:
    void Compare(const std::string& what) {
        // Only the keeping editor is counted; the totals show at the end whether the shortcuts
        // were taken at all.
        Composed += m_kept.Editor.F().KeptView->LastComposed() ? 1 : 0;
        KeptBelow += m_kept.Editor.F().KeptView->LastKeptBelow() ? 1 : 0;
        m_plain.Show();
        m_kept.Show();
        for (std::size_t i = 0; i < WindowCases.size(); ++i) {
            const SDL_Surface* plain = m_plain.Surfaces[i].get();
            const SDL_Surface* kept = m_kept.Surfaces[i].get();
            // The pitch is the row length in bytes, padding included. Both surfaces were created
            // with the same size and format, so one byte count fits both.
            const std::size_t bytes = static_cast<std::size_t>(plain->pitch) * plain->h;
            ASSERT_EQ(std::memcmp(plain->pixels, kept->pixels, bytes), 0)
                << what << ": the " << WindowCases[i].Title << " window differs";
        }
        // The 16-bit screens are compared as well, which tells a difference in the drawing from
        // one that arises on the way to a window.
        ASSERT_EQ(std::memcmp(m_plain.Editor.F().Screen().Data(), m_kept.Editor.F().Screen().Data(),
                              TBackBuffer::PixelCount * sizeof(std::uint16_t)),
                  0)
            << what << ": the screens differ";
    }
    TShown m_plain{false};
    TShown m_kept{true};
};

// The steps build on each other, so their order matters: each one starts from the map, pointer,
// panel and kept pixels the step before left behind. After most changes a few idle ticks follow,
// because a stale kept pixel may show only in a later frame, when nothing else redraws it.
TEST(KeptView, AScriptedSessionShowsTheSamePixelsAsDrawingEverySprite) {
    TTwins twins;
    twins.Hold(0, 4, "the empty map at the start");
    twins.Both([](TEditorHarness& e) { e.F().ReplaceMap(MapOf(9, 5, EveryObject)); }, "small map");
    twins.Hold(0, 4, "a small map, the outside dimmed");
    twins.Both(
        [](TEditorHarness& e) { e.F().ReplaceMap(MapOf(MaxMapWidth, MaxMapHeight, EveryObject)); },
        "full map");
    twins.Hold(0, 4, "a full map");
    twins.Both([](TEditorHarness& e) { e.MoveMouse(300, 200); }, "pointer over the view");
    twins.Hold(0, 3, "idle, the pointer over the view");
    twins.Hold(Right | Down, 25, "scrolling");
    twins.Hold(0, 4, "after scrolling");
    twins.Hold(Place, 2, "placing");
    twins.Hold(0, 3, "after placing");
    twins.Hold(Left, 2, "moving the cursor");
    twins.Hold(Erase, 1, "erasing");
    twins.Hold(0, 3, "after erasing");
    twins.Both([](TEditorHarness& e) { e.Key(TKey::Undo); }, "undo");
    twins.Hold(0, 3, "after undo");
    // Holding Shift with a direction makes a selection instead of only moving the cursor.
    twins.Hold(Right | StateBit(isShiftHeld), 3, "a selection");
    twins.Hold(0, 3, "with a selection");
    twins.Both([](TEditorHarness& e) { e.LetNoticesPass(); }, "notices gone");
    twins.Both([](TEditorHarness& e) { e.MoveMouse(500, 700); }, "pointer over the panel");
    twins.Hold(0, 3, "the pointer over the panel");
    // Six rows above the panel, so that the pointer's picture reaches over the edge between the
    // view and the panel.
    twins.Both([](TEditorHarness& e) { e.MoveMouse(500, PanelTop - 6); }, "across the edge");
    twins.Hold(0, 3, "the pointer across the panel's edge");
    twins.Both([](TEditorHarness& e) { e.ClickPanel(TabLeft + 8, TabY(2) + 8); }, "a tab");
    twins.Hold(0, 3, "the second tab");
    twins.Both([](TEditorHarness& e) { e.ClickPanel(SlotX(3) + 8, SlotY(3) + 8); }, "an object");
    twins.Hold(0, 3, "an object chosen");
    twins.Both([](TEditorHarness& e) { e.MoveMouse(SlotX(5) + 8, SlotY(5) + 8); }, "hovering");
    twins.Hold(0, 3, "the pointer over a slot");
    twins.Both([](TEditorHarness& e) { e.ClickPanel(TabLeft + 8, TabY(1) + 8); }, "first tab");
    twins.Both([](TEditorHarness& e) { e.ClickPanel(SlotX(1) + 8, SlotY(1) + 8); }, "brick");
    twins.Both([](TEditorHarness& e) { e.MoveMouse(500, 700); }, "off the slots");
    twins.Hold(0, 3, "back to the first object");
    twins.Both([](TEditorHarness& e) { e.Key(TKey::Tab); }, "the overview");
    twins.Hold(0, 3, "the overview");
    twins.Both([](TEditorHarness& e) { e.Key(TKey::Tab); }, "back from the overview");
    twins.Hold(0, 3, "back from the overview");
    twins.Both([](TEditorHarness& e) { e.Key(TKey::Escape); }, "the menu");
    twins.Hold(0, 2, "the menu open");
    twins.Both([](TEditorHarness& e) { e.ClickMenu(1); }, "the menu closed");
    twins.Hold(0, 3, "after the menu");
    twins.Both([](TEditorHarness& e) { e.Send(TEvent{TEventKind::Expose}); }, "shown again");
    twins.Hold(0, 2, "after showing again");
    twins.Both([](TEditorHarness& e) { e.F().ShowError("Ошибка"); }, "an error box");
    twins.Hold(0, 2, "under the error box");
    twins.Both([](TEditorHarness& e) { e.Key(TKey::Enter); }, "the error box closed");
    twins.Hold(0, 3, "after the error box");
    twins.Both([](TEditorHarness& e) { e.F().ReplaceMap(MapOf(40, 30, WithMarkers)); }, "markers");
    twins.Hold(0, 4, "markers");
    twins.Both([](TEditorHarness& e) { e.MoveMouse(40, 40); }, "pointer at the top left");
    // The button stays down from here through the move and the two ticks, so the stroke is still
    // open while frames are compared.
    twins.Both([](TEditorHarness& e) { e.PressMouse(40, 40); }, "painting");
    twins.Both([](TEditorHarness& e) { e.MoveMouse(200, 60); }, "painting on");
    twins.Hold(0, 2, "a stroke");
    twins.Both([](TEditorHarness& e) { e.ReleaseMouse(200, 60); }, "the stroke ends");
    twins.Hold(0, 4, "after the stroke");
    // Without these floors the test would pass even if nothing were ever kept, since both editors
    // would then draw alike. The session makes 135 comparisons, 110 after ticks and 25 after
    // single actions.
    EXPECT_GT(twins.Composed, 30U) << "the kept pixels were hardly used";
    EXPECT_GT(twins.KeptBelow, 20U) << "the panel was hardly kept";
}

} // namespace
} // namespace mapedit::testing
