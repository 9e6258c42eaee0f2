#pragma once
#include "app/form.h"
#include "app/menu_panel.h"
#include "draw/picture_loader.h"
#include "platform/fake_platform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unistd.h>
#include <utility>

namespace mapedit::testing {

// Input states as a test holds them.
inline constexpr TInputStates Left = StateBit(isLeft);
inline constexpr TInputStates Right = StateBit(isRight);
inline constexpr TInputStates Up = StateBit(isUp);
inline constexpr TInputStates Down = StateBit(isDown);
inline constexpr TInputStates Place = StateBit(isButton1);
inline constexpr TInputStates Erase = StateBit(isButton2);
inline constexpr TInputStates Ctrl = StateBit(isControlHeld);

// Whether the opaque pixels of `picture` are on the screen with its corner at (left, top).
inline ::testing::AssertionResult PictureDrawnAt(const TBackBuffer& screen, const TPicture& picture,
                                                 int left, int top) {
    int compared = 0;
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            const std::uint16_t pixel = picture.Pixel(x, y);
            if (picture.Transparent() && pixel == ToRgb565(picture.TransparentColor())) {
                continue;
            }
            if (screen.At(left + x, top + y) != pixel) {
                return ::testing::AssertionFailure()
                       << "\"" << picture.Name() << "\" pixel " << x << ", " << y
                       << " is not on the screen at " << left + x << ", " << top + y;
            }
            ++compared;
        }
    }
    if (compared == 0) {
        return ::testing::AssertionFailure() << "\"" << picture.Name() << "\" has no opaque pixel";
    }
    return ::testing::AssertionSuccess();
}

// Cells as (column, row) pairs.
using TCells = std::set<std::pair<int, int>>;

// A headless editor for tests: a fresh form on a fake platform, started as the program starts
// it, with its map files in a temporary folder of its own. Drive it as a user would: hold input
// states for a number of ticks, move and press the mouse, open the menu and click its buttons.
class TEditorHarness {
public:
    // With `historyFolder`, a path inside the temporary folder, the editor keeps its history
    // there; without, it keeps none.
    explicit TEditorHarness(const std::optional<std::filesystem::path>& historyFolder = {}) {
        static std::atomic<int> counter{0};
        Folder = std::filesystem::temp_directory_path() /
                 ("mapedit-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(Folder);
        std::filesystem::create_directories(Folder / "map");
        Folder /= "map";
        if (historyFolder) {
            HistoryFolder = Folder.parent_path() / *historyFolder;
        }
        Form = std::make_unique<TForm1>(Platform, EmbeddedPictures(), Folder, HistoryFolder);
        Form->FormActivate();
    }
    TEditorHarness(const TEditorHarness&) = delete;
    TEditorHarness& operator=(const TEditorHarness&) = delete;
    ~TEditorHarness() {
        Form.reset();
        std::error_code ignored;
        std::filesystem::permissions(Folder, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
#ifdef _WIN32
        // Windows removes no read-only file: the tests' write-protected files are let go first.
        for (std::filesystem::recursive_directory_iterator entry(Folder, ignored), end;
             !ignored && entry != end; entry.increment(ignored)) {
            std::filesystem::permissions(entry->path(), std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::add, ignored);
        }
#endif
        std::filesystem::remove_all(Folder.parent_path(), ignored);
    }

    TFakePlatform Platform;
    std::filesystem::path Folder; // the map folder
    std::optional<std::filesystem::path> HistoryFolder;
    std::unique_ptr<TForm1> Form;

    TForm1& F() {
        return *Form;
    }
    TMapState& Map() {
        return Form->Map;
    }
    TPositionCur& Cursor() {
        return *Form->PositionCur;
    }

    // Holds `states` (bits of StateBit) for n ticks, then lets go.
    void Hold(TInputStates states, int ticks = 1) {
        Platform.Held = states;
        for (int i = 0; i < ticks; ++i) {
            Platform.Now += 50;
            Form->DXTimerTimer(1);
        }
        Platform.Held = 0;
    }
    void Tick(int ticks = 1) {
        Hold(0, ticks);
    }
    // Ticks until the notice shown, if any, has had its time.
    void LetNoticesPass() {
        Tick();
        Platform.Now += TNoticeBar::ShowMs;
        Tick();
    }

    void Send(TEvent event) {
        Form->HandleEvent(event);
    }
    void SendMouse(TEventKind kind, int x, int y, TMouseButton button = TMouseButton::Left) {
        TEvent e;
        e.Kind = kind;
        e.Button = button;
        e.X = x;
        e.Y = y;
        Send(e);
    }
    void MoveMouse(int x, int y) {
        SendMouse(TEventKind::MouseMove, x, y);
    }
    void PressMouse(int x, int y, TMouseButton button = TMouseButton::Left) {
        SendMouse(TEventKind::MouseDown, x, y, button);
    }
    void ReleaseMouse(int x, int y, TMouseButton button = TMouseButton::Left) {
        SendMouse(TEventKind::MouseUp, x, y, button);
    }
    // Moves the mouse to (x, y), lets one tick find the zone there, then clicks.
    void ClickPanel(int x, int y, TMouseButton button = TMouseButton::Left) {
        MoveMouse(x, y);
        Tick();
        PressMouse(x, y, button);
        ReleaseMouse(x, y, button);
    }
    void Key(TKey key) {
        TEvent e;
        e.Kind = TEventKind::KeyDown;
        e.Key = key;
        Send(e);
    }
    // Clicks menu button SpeedButtonN at its centre (the menu must be open); a number no button
    // has fails the test, so that a "nothing changed" check cannot pass for want of a click.
    void ClickMenu(int speedButton) {
        for (const TMenuButton& b : MenuButtons) {
            if (b.Number == speedButton) {
                const int x = b.Left + MenuButtonWidth / 2;
                const int y = b.Top + MenuButtonHeight / 2;
                MoveMouse(x, y);
                PressMouse(x, y);
                ReleaseMouse(x, y);
                return;
            }
        }
        ADD_FAILURE() << "no menu button SpeedButton" << speedButton;
    }
    // Esc, the command, "Продолжить".
    void MenuCommand(int speedButton) {
        Key(TKey::Escape);
        ClickMenu(speedButton);
        if (Form->ErrorBox().Visible()) {
            return;
        }
        ClickMenu(1);
    }

    std::filesystem::path Inf() const {
        return Folder / "Map0.inf";
    }
    std::filesystem::path Nlr() const {
        return Folder / "Map0.nlr";
    }
};

// The cells of the editor's map that hold a code.
inline TCells Occupied(TEditorHarness& editor) {
    TCells cells;
    for (int r = 1; r <= editor.Map().MapHeight; ++r) {
        for (int c = 1; c <= editor.Map().MapWidth; ++c) {
            if (editor.Map().Code(c, r) != 0) {
                cells.insert({c, r});
            }
        }
    }
    return cells;
}

} // namespace mapedit::testing
