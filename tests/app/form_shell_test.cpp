// Tests for the form outside the editing logic: the menu panel and the Esc key,
// leaving the program, the steps of the tick, the mouse button state, the error
// box and the message loop.
#include "app/form.h"
#include "app/message_loop.h"

#include "editor_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace mapedit::testing {
namespace {

// A sprite put into the editor's own engine: runs a check of the test's when
// advanced or drawn, and says when it is destroyed.
class TProbeSprite : public TImageSprite {
public:
    // A null flag means nobody is told. Otherwise the flag must outlive the probe, because the
    // destructor writes through the pointer.
    explicit TProbeSprite(bool* destroyed = nullptr) : m_destroyed(destroyed) {}
    ~TProbeSprite() override {
        if (m_destroyed) {
            *m_destroyed = true;
        }
    }
    // Having an Advance of its own is what gets the probe into AdvanceAll's walk; the engine
    // leaves out sprites of classes without one.
    void Advance(int) override {
        if (OnAdvance) {
            OnAdvance();
        }
    }
    // The hook runs before the picture is drawn, so a check sees the frame as it stood just before
    // this sprite's own pixels.
    void Render(TBackBuffer& buffer) override {
        if (OnRender) {
            OnRender();
        }
        TImageSprite::Render(buffer);
    }

    std::function<void()> OnAdvance;
    std::function<void()> OnRender;

private:
    bool* m_destroyed;
};

constexpr std::uint16_t Marker = 0x1234;

// An 8 x 8 picture of one colour found nowhere else on the screen.
TPicture MarkerPicture() {
    // The 64 values are the 8 x 8 pixels, one each.
    return TPicture("Marker", 8, 8, false, clBlack, std::vector<std::uint16_t>(64, Marker));
}

// Puts a probe showing `picture` at (500, 300), above everything.
TProbeSprite* AddProbe(TForm1& form, const TPicture& picture, bool* destroyed = nullptr) {
    // The engine owns the probe. The pointer returned is good until the probe has been killed and
    // a later tick has released it.
    TProbeSprite* probe = form.DXSpriteEngine.Create<TProbeSprite>(destroyed);
    // The sprite only points at the picture, which must outlive the drawing; the tests declare the
    // picture before the editor for that reason.
    probe->Image = &picture;
    // With sprite and picture both 8 x 8 the centring moves nothing, so the picture covers columns
    // 500 to 507 and rows 300 to 307.
    probe->Width = 8;
    probe->Height = 8;
    probe->X = 500;
    probe->Y = 300;
    // Create inserts at Z 0, where the newest sprite is drawn first and so lies below its equals.
    // A higher Z is drawn later, over the lower ones.
    probe->SetZ(1000);
    return probe;
}

bool AllBlack(const TBackBuffer& buffer) {
    for (int y = 0; y < ScreenHeight; ++y) {
        for (int x = 0; x < ScreenWidth; ++x) {
            if (buffer.At(x, y) != 0) {
                return false;
            }
        }
    }
    return true;
}

// Rows above fromRow are left out, which lets a test compare only the part of the screen below the
// menu panel.
bool SamePixels(const TBackBuffer& a, const TBackBuffer& b, int fromRow = 0) {
    for (int y = fromRow; y < ScreenHeight; ++y) {
        for (int x = 0; x < ScreenWidth; ++x) {
            if (a.At(x, y) != b.At(x, y)) {
                return false;
            }
        }
    }
    return true;
}

TEvent KeyEvent(TKey key) {
    TEvent e;
    e.Kind = TEventKind::KeyDown;
    e.Key = key;
    return e;
}

// Sets the kind and the place only; the other fields keep the values a new TEvent has.
TEvent MouseEvent(TEventKind kind, int x, int y) {
    TEvent e;
    e.Kind = kind;
    e.X = x;
    e.Y = y;
    return e;
}

// An unknown number throws, so a mistyped one fails the test instead of returning a reference to
// nothing.
const TMenuButton& MenuButton(int speedButton) {
    for (const TMenuButton& b : MenuButtons) {
        if (b.Number == speedButton) {
            return b;
        }
    }
    throw std::logic_error("no such menu button");
}

// ---------------------------------------------------------------------------------------------
// The menu panel

TEST(FormMenuTest, EscOpensTheMenuOnceAndContinueResumes) {
    TEditorHarness editor;
    TForm1& form = editor.F();
    // The counter is -1 while the pointer is hidden and 0 while it is shown. The test opens the
    // menu three times and closes it twice, so an opening or closing that counted twice would show
    // as a wrong number later on.
    EXPECT_EQ(editor.Platform.CursorCounter, -1) << "the system pointer is hidden after start-up";
    EXPECT_TRUE(form.DXTimer.Enabled());
    EXPECT_FALSE(form.Panel1Visible());

    for (TKey other : {TKey::Enter, TKey::Space, TKey::Other}) {
        editor.Key(other);
    }
    EXPECT_FALSE(form.Panel1Visible()) << "only Esc opens the menu";

    editor.Key(TKey::Escape);
    EXPECT_FALSE(form.DXTimer.Enabled());
    EXPECT_TRUE(form.Panel1Visible());
    EXPECT_EQ(editor.Platform.CursorCounter, 0);
    // Poll is given a time a whole second ahead and still reports no tick due while the menu is
    // open.
    EXPECT_EQ(form.DXTimer.Poll(editor.Platform.Now + 1000, form.TickAllowed()), 0);

    // Esc in the menu works as "Продолжить".
    editor.Key(TKey::Escape);
    EXPECT_FALSE(form.Panel1Visible());
    EXPECT_TRUE(form.DXTimer.Enabled());
    EXPECT_EQ(editor.Platform.CursorCounter, -1);

    // Opened again to be closed by the button this time; both ways out must leave the same panel,
    // timer and pointer state.
    editor.Key(TKey::Escape);
    ASSERT_TRUE(form.Panel1Visible());
    editor.ClickMenu(1);
    EXPECT_FALSE(form.Panel1Visible());
    EXPECT_TRUE(form.DXTimer.Enabled());
    EXPECT_EQ(editor.Platform.CursorCounter, -1);

    editor.Key(TKey::Escape);
    EXPECT_TRUE(form.Panel1Visible()) << "the menu opens again";
    EXPECT_EQ(editor.Platform.CursorCounter, 0);
}

TEST(FormMenuTest, SurfaceEventsSwitchTheTimerAndEscNeedsItRunning) {
    struct TCase {
        const char* Handler;
        // A pointer to a member function, so that one loop can call each handler on its own form.
        void (TForm1::*Event)();
        bool Enabled;
    };
    const TCase cases[] = {
        {"DXDrawFinalizeSurface", &TForm1::DXDrawFinalizeSurface, false},
        {"DXDrawInitializing", &TForm1::DXDrawInitializing, true},
        {"DXDrawFinalize", &TForm1::DXDrawFinalize, false},
        {"DXDrawInitialize", &TForm1::DXDrawInitialize, true},
        {"DXDrawFinalizeSurface", &TForm1::DXDrawFinalizeSurface, false},
        {"DXDrawInitializeSurface", &TForm1::DXDrawInitializeSurface, true},
    };
    for (const TCase& c : cases) {
        // Each case gets a new editor, whose timer is already running: the cases that expect true
        // show that the event leaves it on, and the others that it is stopped.
        TEditorHarness editor;
        TForm1& form = editor.F();
        (form.*c.Event)();
        EXPECT_EQ(form.DXTimer.Enabled(), c.Enabled) << c.Handler;
        editor.Key(TKey::Escape);
        // Esc follows the timer: with the timer stopped it opens no menu and the pointer stays
        // hidden at -1.
        EXPECT_EQ(form.Panel1Visible(), c.Enabled) << "Esc after " << c.Handler;
        EXPECT_EQ(editor.Platform.CursorCounter, c.Enabled ? 0 : -1) << "Esc after " << c.Handler;
    }
}

TEST(FormMenuTest, CommandsLeaveTheMenuOpenAndRunNoTick) {
    struct TCase {
        int SpeedButton;
        // The width expected after the command. The map starts 32 wide, so 32 in a row means the
        // command left the size alone.
        int MapWidth;
        bool FilesWritten;
    };
    const TCase cases[] = {
        {6, 32, false}, // "Сохранить карту как..." does nothing
        {7, 64, false},
        {8, 128, false},
        {5, 32, true},
    };
    for (const TCase& c : cases) {
        TEditorHarness editor;
        TForm1& form = editor.F();
        editor.Tick();
        // A copy, not a reference: it has to keep the pixels of this moment for the comparison
        // after the command.
        const TBackBuffer frame = form.BackBuffer();
        editor.Key(TKey::Escape);
        editor.ClickMenu(c.SpeedButton);
        SCOPED_TRACE("SpeedButton" + std::to_string(c.SpeedButton));
        EXPECT_TRUE(form.Panel1Visible());
        EXPECT_FALSE(form.DXTimer.Enabled());
        EXPECT_FALSE(form.ErrorBox().Visible());
        EXPECT_FALSE(form.Closed());
        EXPECT_EQ(editor.Platform.CursorCounter, 0);
        EXPECT_EQ(editor.Map().MapWidth, c.MapWidth);
        EXPECT_EQ(std::filesystem::exists(editor.Inf()), c.FilesWritten);
        EXPECT_TRUE(SamePixels(form.BackBuffer(), frame)) << "the last frame stays as it was";
    }
}

TEST(FormMenuTest, PanelIsDrawnOverTheFrozenFrameWhileOpen) {
    TEditorHarness editor;
    TForm1& form = editor.F();
    editor.Tick(3);
    // Taken before the menu opens, as the picture that must show below the panel now and
    // everywhere once it closes.
    const TBackBuffer frame = form.BackBuffer();
    const int presents = editor.Platform.Presents;

    editor.Key(TKey::Escape);
    EXPECT_GT(editor.Platform.Presents, presents) << "the panel is shown at once";
    const TBackBuffer& screen = form.Screen();
    EXPECT_EQ(screen.At(600, 40), ToRgb565(clBtnFace)) << "panel face beside the buttons";
    EXPECT_EQ(screen.At(1000, 80), ToRgb565(clBtnFace));
    EXPECT_TRUE(SamePixels(screen, frame, MenuPanelHeight)) << "the frame shows below the panel";
    // The panel goes onto the screen only. The back buffer keeps the bare frame, from which the
    // screen can be restored when the panel closes.
    EXPECT_TRUE(SamePixels(form.BackBuffer(), frame));
    // Counts the navy pixels inside the button instead of comparing letter shapes, so the check
    // does not depend on how the caption's font is drawn. Each comparison adds 0 or 1.
    int navy = 0;
    const TMenuButton& resume = MenuButton(1);
    for (int y = resume.Top; y < resume.Top + MenuButtonHeight; ++y) {
        for (int x = resume.Left; x < resume.Left + MenuButtonWidth; ++x) {
            navy += screen.At(x, y) == ToRgb565(clNavy);
        }
    }
    EXPECT_GT(navy, 20) << "the caption of \"Продолжить\" in navy";

    // Counted anew after the opening, so that the expose event must account for exactly one more
    // present.
    const int beforeExpose = editor.Platform.Presents;
    editor.Send(TEvent{TEventKind::Expose});
    EXPECT_EQ(editor.Platform.Presents, beforeExpose + 1);
    EXPECT_EQ(form.Screen().At(600, 40), ToRgb565(clBtnFace)) << "shown again on expose";

    editor.ClickMenu(1);
    EXPECT_TRUE(SamePixels(form.Screen(), frame)) << "the panel is gone after \"Продолжить\"";
}

// ---------------------------------------------------------------------------------------------
// Leaving the program

struct TCloseCase {
    const char* Title;
    bool MenuFirst;
    // When false, the exit button is clicked instead. That button sits on the menu panel, so such
    // a case needs MenuFirst as well.
    bool ByQuitEvent;
};

// The test library finds this function by the argument's type and prints the title in failure
// messages instead of the raw bytes of the case.
void PrintTo(const TCloseCase& c, std::ostream* os) {
    *os << c.Title;
}

class FormCloseTest : public ::testing::TestWithParam<TCloseCase> {};

TEST_P(FormCloseTest, DestroysEverySpriteAndStopsTicking) {
    TEditorHarness editor;
    TForm1& form = editor.F();
    editor.Hold(StateBit(isButton1));
    editor.Hold(StateBit(isRight) | StateBit(isButton1), 3);
    // Without objects on the map the check for an empty engine below would say nothing about them,
    // so the test stops here if none were placed.
    ASSERT_GT(form.DXSpriteEngine.Count(), 33u) << "map objects were placed";

    if (GetParam().MenuFirst) {
        editor.Key(TKey::Escape);
    }
    if (GetParam().ByQuitEvent) {
        editor.Send(TEvent{TEventKind::Quit});
    } else {
        editor.ClickMenu(2);
    }
    EXPECT_TRUE(form.Closed());
    EXPECT_EQ(form.DXSpriteEngine.Count(), 0u);
    EXPECT_FALSE(form.DXTimer.Enabled());
    // The form's own pointers must be cleared together with the engine's sprites; left as they
    // were, they would point at destroyed objects.
    EXPECT_EQ(form.PositionCur, nullptr);
    EXPECT_EQ(form.Backdrop, nullptr);

    // Read after the close, so whatever was shown on the way out does not count against the two
    // calls that follow.
    const int presents = editor.Platform.Presents;
    editor.Tick();
    editor.Key(TKey::Escape);
    EXPECT_EQ(editor.Platform.Presents, presents) << "a closed form shows nothing more";
}

const TCloseCase CloseCases[] = {
    {"ExitButton", true, false},
    {"CloseCommandWhileEditing", false, true},
    {"CloseCommandWhileTheMenuIsOpen", true, true},
};
INSTANTIATE_TEST_SUITE_P(Cases, FormCloseTest, ::testing::ValuesIn(CloseCases),
                         [](const auto& info) { return std::string(info.param.Title); });

// ---------------------------------------------------------------------------------------------
// The tick

TEST(FormTickTest, RunsItsStepsInOrder) {
    // Declared before the editor and so destroyed after it: the engine's probe points at this
    // picture for as long as the editor lives.
    const TPicture marker = MarkerPicture();
    TEditorHarness editor;
    TForm1& form = editor.F();
    std::vector<TTextOut> overlay;
    form.OverlayLog = &overlay;
    editor.Tick();

    TProbeSprite* probe = AddProbe(form, marker);
    bool victimDestroyed = false;
    // Kill only queues the sprite. It is still alive when the next tick starts, so its flag tells
    // whether the release comes before the advance.
    form.DXSpriteEngine.Create<TProbeSprite>(&victimDestroyed)->Kill();
    // The tick above wrote to the log too. Emptied here, it can only hold what the tick under test
    // writes.
    overlay.clear();
    const int presents = editor.Platform.Presents;

    // Every default a check below relies on is the failing answer: not cleared, not released,
    // already presented, overlay already written. A hook that never runs therefore fails the test
    // instead of passing it unseen.
    struct TSeen {
        TInputStates Input = 0;
        bool BufferCleared = false;
        bool KilledReleased = false;
        bool Presented = true;
        bool OverlayWritten = true;
    } advanced, rendered;
    // Runs in the middle of the tick, while the engine walks the sprites, and records what the
    // steps before it have done.
    probe->OnAdvance = [&] {
        advanced.Input = form.InputStates;
        advanced.BufferCleared = AllBlack(form.BackBuffer());
        advanced.KilledReleased = victimDestroyed;
        advanced.Presented = editor.Platform.Presents != presents;
    };
    // Runs later in the same tick, when the sprites are drawn; the overlay must still be missing
    // then and be there once the tick is over.
    probe->OnRender = [&] {
        rendered.OverlayWritten = !overlay.empty();
        rendered.Presented = editor.Platform.Presents != presents;
    };

    const TInputStates held = StateBit(isRight) | StateBit(isButton3);
    editor.Hold(held);
    EXPECT_EQ(advanced.Input, held) << "input refreshed before the sprites advance";
    EXPECT_TRUE(advanced.BufferCleared) << "back buffer cleared before the sprites advance";
    EXPECT_TRUE(advanced.KilledReleased) << "killed sprites released before the sprites advance";
    EXPECT_FALSE(advanced.Presented);
    EXPECT_FALSE(rendered.OverlayWritten) << "the overlay is written over the sprites";
    EXPECT_FALSE(rendered.Presented);
    EXPECT_FALSE(overlay.empty());
    // The point (503, 303) is 3 pixels inside the probe's square, and Marker there shows that the
    // later steps did not cover it.
    EXPECT_EQ(form.BackBuffer().At(503, 303), Marker) << "the probe was drawn";
    EXPECT_EQ(editor.Platform.Presents, presents + 1) << "one frame presented at the end";
}

TEST(FormTickTest, SpriteKilledInATickIsDrawnOnceMoreAndGoneInTheNext) {
    const TPicture marker = MarkerPicture();
    TEditorHarness editor;
    TForm1& form = editor.F();
    bool destroyed = false;
    TProbeSprite* probe = AddProbe(form, marker, &destroyed);
    // The sprite kills itself during the engine's walk, when sprites may be killed but not
    // destroyed. Its release waits for the start of the next tick, so the drawing of this tick
    // still finds it.
    probe->OnAdvance = [probe] { probe->Kill(); };
    // Includes the probe, so one less after the second tick means that the probe went and nothing
    // else did.
    const std::size_t count = form.DXSpriteEngine.Count();

    editor.Tick();
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(form.BackBuffer().At(500, 300), Marker);

    editor.Tick();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(form.DXSpriteEngine.Count(), count - 1);
    EXPECT_NE(form.BackBuffer().At(500, 300), Marker);
}

TEST(FormTickTest, SurfaceNotReadyMeansNothingHappensAtAll) {
    const TPicture marker = MarkerPicture();
    TEditorHarness editor;
    TForm1& form = editor.F();
    // Gives the form a known input first; a refresh in the ticks below would replace it with
    // another value.
    editor.Hold(StateBit(isRight));
    ASSERT_EQ(form.InputStates, StateBit(isRight));
    bool destroyed = false;
    // Killed but not yet released: a tick that did even its first steps would destroy it and set
    // the flag.
    AddProbe(form, marker, &destroyed)->Kill();
    const TBackBuffer frame = form.BackBuffer();
    const int presents = editor.Platform.Presents;
    const double backdropX = form.Backdrop->X;
    const int posX = editor.Cursor().PosX;

    editor.Platform.Ready = false;
    // Asks for a move down and a placement, so a tick that ran by mistake would change the input,
    // the cursor's row or the map.
    editor.Hold(StateBit(isDown) | StateBit(isButton1), 2);
    EXPECT_EQ(form.InputStates, StateBit(isRight)) << "not even the input is refreshed";
    EXPECT_EQ(editor.Platform.Presents, presents);
    EXPECT_TRUE(SamePixels(form.BackBuffer(), frame)) << "the buffer is not cleared";
    EXPECT_FALSE(destroyed) << "killed sprites wait";
    EXPECT_EQ(form.Backdrop->X, backdropX);
    EXPECT_EQ(editor.Cursor().PosX, posX);
    EXPECT_EQ(editor.Cursor().PosY, 1);
    EXPECT_EQ(editor.Map().Code(posX, 1), 0);

    editor.Platform.Ready = true;
    editor.Tick();
    EXPECT_TRUE(destroyed);
    // A move of 3 is that of the one tick run now. The two ticks refused before are not made up
    // for.
    EXPECT_EQ(form.Backdrop->X, backdropX + 3);
    EXPECT_EQ(editor.Platform.Presents, presents + 1);
}

TEST(FormTickTest, TicksWaitWhileTheEditorIsInactive) {
    TEditorHarness editor;
    TForm1& form = editor.F();
    editor.Hold(StateBit(isRight));
    editor.Send(TEvent{TEventKind::FocusLost});
    EXPECT_FALSE(form.TickAllowed());
    EXPECT_EQ(form.InputStates, 0u) << "held states are let go with the focus";
    EXPECT_EQ(form.DXTimer.Poll(editor.Platform.Now + 1000, form.TickAllowed()), 0);
    editor.Send(TEvent{TEventKind::FocusGained});
    EXPECT_TRUE(form.TickAllowed());
    // The time given is a second later than in the Poll above, far more than the 50 ms between
    // ticks, so at least one tick must be due.
    EXPECT_GT(form.DXTimer.Poll(editor.Platform.Now + 2000, form.TickAllowed()), 0);
}

// ---------------------------------------------------------------------------------------------
// The mouse button state

struct TReleaseCase {
    const char* Title;
    TMouseButton Pressed;
    TMouseButton Released;
    int X;
    int Y;
    // Also the expected state of the panel at the end. A release taken as a click on "Продолжить"
    // would close the menu and fail the case.
    bool MenuOpenedBetween;
};

void PrintTo(const TReleaseCase& c, std::ostream* os) {
    *os << c.Title;
}

class FormMouseReleaseTest : public ::testing::TestWithParam<TReleaseCase> {};

TEST_P(FormMouseReleaseTest, AnyReleaseAnywhereClearsMouseDown) {
    const TReleaseCase& c = GetParam();
    TEditorHarness editor;
    TForm1& form = editor.F();
    editor.MoveMouse(500, 300);
    editor.Tick();
    editor.PressMouse(500, 300, c.Pressed);
    // Any of the three buttons sets the same single state; which one it was is not kept apart, and
    // so a release of another button clears it.
    EXPECT_EQ(form.MouseDown, 1);
    if (c.MenuOpenedBetween) {
        // The menu comes up while the button is down, so the release belongs to a press that never
        // touched the panel.
        editor.Key(TKey::Escape);
    }
    editor.ReleaseMouse(c.X, c.Y, c.Released);
    EXPECT_EQ(form.MouseDown, 0);
    EXPECT_EQ(form.Panel1Visible(), c.MenuOpenedBetween) << "no menu button clicks";
}

// The places include one at column -40, left of the surface: a release there must count too, or
// the button would seem held for ever after. The last case lets go 10 pixels right of and below
// the corner of a menu button.
const TReleaseCase ReleaseCases[] = {
    {"SameButtonSamePlace", TMouseButton::Left, TMouseButton::Left, 500, 300, false},
    {"OtherButtonElsewhere", TMouseButton::Left, TMouseButton::Right, 1023, 767, false},
    {"MiddleInTheBars", TMouseButton::Right, TMouseButton::Middle, -40, 900, false},
    {"OverTheToolPanel", TMouseButton::Middle, TMouseButton::Left, 140, 650, false},
    // On "Продолжить", at (384, 8) on the panel.
    {"OverAMenuButtonOpenedSincePress", TMouseButton::Left, TMouseButton::Left, 394, 18, true},
};
INSTANTIATE_TEST_SUITE_P(Cases, FormMouseReleaseTest, ::testing::ValuesIn(ReleaseCases),
                         [](const auto& info) { return std::string(info.param.Title); });

TEST(FormMouseTest, PressesOutsideTheOpenMenuStillReachTheSurface) {
    struct TCase {
        int X;
        int Y;
        bool Reaches;
    };
    // The panel takes rows 0 to MenuPanelHeight - 1. The second and third cases sit on either side
    // of that edge: the first row below reaches the surface and the last row of the panel does
    // not.
    const TCase cases[] = {
        {500, 400, true},
        {500, MenuPanelHeight, true},
        {500, MenuPanelHeight - 1, false},
        {600, 40, false}, // the panel between its buttons
        {MenuButton(6).Left + 5, MenuButton(6).Top + 5, false},
    };
    for (const TCase& c : cases) {
        TEditorHarness editor;
        TForm1& form = editor.F();
        editor.Key(TKey::Escape);
        editor.PressMouse(c.X, c.Y);
        EXPECT_EQ(form.MouseDown, c.Reaches ? 1 : 0) << "press at (" << c.X << ", " << c.Y << ")";
        EXPECT_TRUE(form.Panel1Visible());
    }
}

// ---------------------------------------------------------------------------------------------
// The error box

struct TErrorCloseCase {
    const char* Title;
    // Takes the lambdas as well as the plain function ClickOk, as long as they accept the editor.
    std::function<void(TEditorHarness&)> Close;
};

void PrintTo(const TErrorCloseCase& c, std::ostream* os) {
    *os << c.Title;
}

class ErrorBoxTest : public ::testing::TestWithParam<TErrorCloseCase> {};

TEST_P(ErrorBoxTest, IsModalUntilClosed) {
    TEditorHarness editor;
    TForm1& form = editor.F();
    editor.Tick();
    const TBackBuffer frame = form.BackBuffer();

    form.ShowError("File not found");
    ASSERT_TRUE(form.ErrorBox().Visible());
    // The message was passed without a full stop; the box adds one.
    EXPECT_EQ(form.ErrorBox().Message(), "File not found.");
    EXPECT_FALSE(form.TickAllowed()) << "no tick runs under the box";
    EXPECT_FALSE(SamePixels(form.Screen(), frame)) << "the box is on the screen";

    // Events that do not close it go nowhere else either.
    const TRect ok = form.ErrorBox().OkBounds();
    editor.Key(TKey::Other);
    editor.PressMouse(10, 10);
    editor.ReleaseMouse(10, 10);
    // Pressed on OK but let go 5 pixels beyond its corner: that is no click, and the box stays.
    editor.PressMouse(ok.Left + 2, ok.Top + 2);
    editor.ReleaseMouse(ok.Right + 5, ok.Bottom + 5);
    EXPECT_TRUE(form.ErrorBox().Visible());
    EXPECT_EQ(form.MouseDown, 0) << "presses do not reach the surface";

    GetParam().Close(editor);
    EXPECT_FALSE(form.ErrorBox().Visible());
    EXPECT_TRUE(form.TickAllowed());
    EXPECT_FALSE(form.Panel1Visible()) << "the Esc that closes the box opens no menu";
    // The whole screen is compared with the frame from before the box, so nothing of the box may
    // remain.
    EXPECT_TRUE(SamePixels(form.Screen(), frame));
}

// Moves to the middle of the button, then presses and releases there, which counts as a click
// because both ends are inside it.
void ClickOk(TEditorHarness& editor) {
    const TRect ok = editor.F().ErrorBox().OkBounds();
    const int x = (ok.Left + ok.Right) / 2;
    const int y = (ok.Top + ok.Bottom) / 2;
    editor.MoveMouse(x, y);
    editor.PressMouse(x, y);
    editor.ReleaseMouse(x, y);
}

const TErrorCloseCase ErrorCloseCases[] = {
    {"Enter", [](TEditorHarness& e) { e.Key(TKey::Enter); }},
    {"Space", [](TEditorHarness& e) { e.Key(TKey::Space); }},
    {"Esc", [](TEditorHarness& e) { e.Key(TKey::Escape); }},
    {"ClickOnOk", ClickOk},
};
INSTANTIATE_TEST_SUITE_P(Cases, ErrorBoxTest, ::testing::ValuesIn(ErrorCloseCases),
                         [](const auto& info) { return std::string(info.param.Title); });

TEST(ErrorBoxMenuTest, AFailedCommandLeavesTheMenuOpenBehindTheBox) {
    TEditorHarness editor;
    TForm1& form = editor.F();
    editor.Key(TKey::Escape);
    // The load fails for want of files, which raises the box while the menu is still open.
    editor.ClickMenu(4); // no map files to load
    ASSERT_TRUE(form.ErrorBox().Visible());
    EXPECT_EQ(form.ErrorBox().Message().back(), '.');
    // One Esc closes one thing. The box takes it, and the menu below stays open with the timer
    // stopped.
    editor.Key(TKey::Escape);
    EXPECT_FALSE(form.ErrorBox().Visible());
    EXPECT_TRUE(form.Panel1Visible());
    EXPECT_FALSE(form.DXTimer.Enabled());
    // A point between the menu buttons, where the panel's own colour shows that the panel was
    // drawn again once the box had gone.
    EXPECT_EQ(form.Screen().At(600, 40), ToRgb565(clBtnFace));
}

// A key that closed a box or the help card, or was pressed in the menu, was theirs: its tap (a
// press shorter than a tick) neither places nor erases. Held on, it does as any held key does,
// but for the key that closed the help card, which waits until it is let go.
struct TKeysBackCase {
    const char* Title;
    // The state the map would read from the key, used first as a tap and then as a held key.
    TInputStates Key;
    std::function<void(TEditorHarness&)> Away;  // the map loses the keyboard
    std::function<void(TEditorHarness&)> Close; // with the key, and back to the map
    bool HoldWaits;                             // the key, still held, waits until it is let go
};

void PrintTo(const TKeysBackCase& c, std::ostream* os) {
    *os << c.Title;
}

class KeysBackTest : public ::testing::TestWithParam<TKeysBackCase> {};

TEST_P(KeysBackTest, TheKeyThatClosedSomethingLeavesTheMapAlone) {
    const TKeysBackCase& c = GetParam();
    TEditorHarness editor;
    editor.Cursor().Paste = "1";
    // Puts an object under the cursor, which an erasing key needs in order to have any effect.
    editor.Hold(Place);
    editor.Tick();
    // A placing key would change nothing on the cell just filled, so the cursor moves on to an
    // empty one. An erasing key stays where the object is.
    if (c.Key == Place) {
        editor.Hold(StateBit(isRight)); // an empty cell to place in
        editor.Tick();
    }
    const TCells before = Occupied(editor);

    // The tap is already waiting when the map loses the keyboard, so the first tick after Close
    // would act on it unless it is dropped.
    editor.Platform.Tapped = c.Key;
    c.Away(editor);
    c.Close(editor);
    editor.Tick();
    EXPECT_EQ(Occupied(editor), before) << "tapped";

    EXPECT_EQ(editor.Platform.Beeps, 0);

    // The same way out and back again, but this time the key is held on when the map returns.
    c.Away(editor);
    c.Close(editor);
    editor.Hold(c.Key, 3);
    // For the key that closed the help card the three ticks held do nothing. A tick without it
    // lets it go, and holding it anew then counts as a fresh press.
    if (c.HoldWaits) {
        EXPECT_EQ(Occupied(editor), before) << "held over";
        editor.Tick();
        editor.Hold(c.Key);
    }
    // Both ways end here. Without it the test would also pass if the key had stopped working
    // altogether.
    EXPECT_NE(Occupied(editor), before) << "held, the key acts";
}

const TKeysBackCase KeysBackCases[] = {
    {"SpaceClosesABoxOverTheMap", Place, [](TEditorHarness& e) { e.F().ShowError("Disk full"); },
     [](TEditorHarness& e) { e.Key(TKey::Space); }, false},
    {"EnterClosesTheMenusBoxThenContinue", Erase,
     [](TEditorHarness& e) {
         e.Key(TKey::Escape);
         e.ClickMenu(4); // no map files to load
     },
     [](TEditorHarness& e) {
         // Enter closes only the box. The menu is still open behind it, so "Продолжить" has to be
         // clicked to get back to the map.
         e.Key(TKey::Enter);
         e.ClickMenu(1);
     },
     false},
    {"AKeyClosesTheHelpCard", Place, [](TEditorHarness& e) { e.Key(TKey::Help); },
     [](TEditorHarness& e) { e.Key(TKey::Other); }, true},
};
INSTANTIATE_TEST_SUITE_P(Cases, KeysBackTest, ::testing::ValuesIn(KeysBackCases),
                         [](const auto& info) { return std::string(info.param.Title); });

// A tick that fails shows its error box over the last whole frame, not over the half-drawn one;
// the box closes back to editing, and the next tick draws again.
TEST(ErrorBoxTickTest, AFailedTickShowsTheBoxOverTheLastFrame) {
    TEditorHarness editor;
    TForm1& form = editor.F();
    editor.MoveMouse(600, 400);
    editor.Cursor().Paste = "1";
    editor.Hold(Place);
    // Copied from a tick that ran to its end: this is the frame the failed tick must leave behind.
    const TBackBuffer last = form.Screen();
    bool fail = true;
    TProbeSprite* probe = form.DXSpriteEngine.Create<TProbeSprite>();
    // Hidden sprites are left out of the drawing but still advanced, so the probe can throw
    // without adding pixels of its own.
    probe->Visible = false;
    // Created last, the probe is advanced last. The sprites before it have already moved when it
    // throws, so the tick breaks off halfway.
    probe->OnAdvance = [&] {
        if (fail) {
            throw std::runtime_error("Access violation");
        }
    };

    editor.Hold(Right);
    ASSERT_TRUE(form.ErrorBox().Visible());
    EXPECT_EQ(form.Mode(), TFormMode::ErrorBox);
    EXPECT_EQ(form.ErrorBox().Message(), "Access violation.");
    const TRect box = form.ErrorBox().Bounds();
    // Counts the differences and checks once at the end, so a wrong frame gives one failure
    // instead of one for each pixel.
    int differing = 0;
    for (int y = 0; y < ScreenHeight; ++y) {
        for (int x = 0; x < ScreenWidth; ++x) {
            if (!Contains(box, x, y) && form.Screen().At(x, y) != last.At(x, y)) {
                ++differing;
            }
        }
    }
    EXPECT_EQ(differing, 0) << "pixels around the box that are not the last frame's";
    // Compares the whole back buffer, including the part the box hides on the screen.
    EXPECT_TRUE(
        std::equal(last.Data(), last.Data() + ScreenWidth * ScreenHeight, form.BackBuffer().Data()))
        << "the back buffer holds the last whole frame";

    editor.Key(TKey::Enter);
    EXPECT_EQ(form.Mode(), TFormMode::Editing);
    // The hook holds this variable by reference, so switching it off here lets the next tick run
    // through.
    fail = false;
    editor.Tick();
    EXPECT_FALSE(form.ErrorBox().Visible());
    EXPECT_TRUE(PictureDrawnAt(form.Screen(), form.DXImage.Find("Кирпич"), 0, 0));
}

// The form's modes as a user moves between them.
TEST(FormModeTest, EditingMenuAndTheErrorBoxOverEither) {
    TEditorHarness editor;
    TForm1& form = editor.F();
    EXPECT_EQ(form.Mode(), TFormMode::Editing);
    editor.Key(TKey::Escape);
    EXPECT_EQ(form.Mode(), TFormMode::Menu);
    editor.ClickMenu(4); // no map files to load
    EXPECT_EQ(form.Mode(), TFormMode::ErrorBox);
    // The panel stays open under the box, yet the mode names the box: whatever takes the input
    // comes first.
    EXPECT_TRUE(form.Panel1Visible());
    EXPECT_FALSE(form.TickAllowed());
    editor.Key(TKey::Escape);
    // Closing the box returns to the mode it came up over, here the menu. The same box raised
    // while editing leads back to editing below.
    EXPECT_EQ(form.Mode(), TFormMode::Menu);
    editor.ClickMenu(1);
    EXPECT_EQ(form.Mode(), TFormMode::Editing);
    EXPECT_TRUE(form.TickAllowed());
    form.ShowError("Disk full");
    EXPECT_EQ(form.Mode(), TFormMode::ErrorBox);
    EXPECT_FALSE(form.Panel1Visible());
    form.CloseErrorBox();
    EXPECT_EQ(form.Mode(), TFormMode::Editing);
}

// ---------------------------------------------------------------------------------------------
// The message loop

struct TLoopCase {
    const char* Title;
    // Counted from 1. The probe queues the events that end the program during this tick.
    int LastTick;       // the tick after which the program is left
    bool ByExitButton;  // else by the window's close command
    int TicksPerSecond; // at the end; -1: not checked
};

void PrintTo(const TLoopCase& c, std::ostream* os) {
    *os << c.Title;
}

class MessageLoopTest : public ::testing::TestWithParam<TLoopCase> {};

TEST_P(MessageLoopTest, TicksEveryFiftyMsUntilTheFormCloses) {
    const TLoopCase& c = GetParam();
    TEditorHarness editor;
    TForm1& form = editor.F();
    TFakePlatform& platform = editor.Platform;
    // A round starting time makes the expected ticks easy to read: 1000, 1050, 1100 and so on.
    platform.Now = 1000;

    // Queues the click instead of sending it, so that the loop itself has to fetch and pass on all
    // three events.
    auto clickMenu = [&](int speedButton) {
        const TMenuButton& b = MenuButton(speedButton);
        const int x = b.Left + 5;
        const int y = b.Top + 5;
        platform.Events.push_back(MouseEvent(TEventKind::MouseMove, x, y));
        platform.Events.push_back(MouseEvent(TEventKind::MouseDown, x, y));
        platform.Events.push_back(MouseEvent(TEventKind::MouseUp, x, y));
    };
    std::vector<std::uint64_t> ticks;
    TProbeSprite* probe = form.DXSpriteEngine.Create<TProbeSprite>();
    // The probe is advanced once a tick, so the list holds the time of every tick and its size is
    // their number.
    probe->OnAdvance = [&] {
        ticks.push_back(platform.Now);
        const int n = static_cast<int>(ticks.size());
        if (n == c.LastTick && c.ByExitButton) {
            // Esc must be queued ahead of the click, because the exit button can be clicked only
            // when the menu is open.
            platform.Events.push_back(KeyEvent(TKey::Escape));
            clickMenu(2);
        }
        if (n >= c.LastTick) {
            // After "Выход" this close command stays in the queue: the loop has
            // ended. Without it a menu left open would keep the loop waiting for
            // ever.
            platform.Events.push_back(TEvent{TEventKind::Quit});
        }
    };

    RunMessageLoop(platform, form);
    EXPECT_TRUE(form.Closed());
    // Stops on a wrong number of ticks, where comparing their times one by one would only repeat
    // the failure.
    ASSERT_EQ(ticks.size(), static_cast<std::size_t>(c.LastTick));
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        // The first tick comes at once and the others exactly 50 ms apart, without drift: the
        // fifth is at 1000 + 50 * 4 = 1200.
        EXPECT_EQ(ticks[i], 1000 + 50 * i) << "tick " << i + 1;
    }
    // Leaving by the button ends the loop with the later close command still unread, so one event
    // is left. Otherwise that command is what ended the loop, and the queue is empty.
    EXPECT_EQ(platform.Events.size(), c.ByExitButton ? 1u : 0u);
    if (c.TicksPerSecond >= 0) {
        EXPECT_EQ(form.DXTimer.TicksPerSecond, c.TicksPerSecond);
    }
}

// Five ticks span 200 ms, less than a second, and the rate is still 0. Forty-five ticks run from
// 1000 to 3200, over two full seconds, and give 1000 / 50 = 20.
const TLoopCase LoopCases[] = {
    {"CloseCommand", 5, false, 0},
    {"ExitButton", 5, true, -1},
    {"TwentyTicksASecond", 45, false, 20},
};
INSTANTIATE_TEST_SUITE_P(Cases, MessageLoopTest, ::testing::ValuesIn(LoopCases),
                         [](const auto& info) { return std::string(info.param.Title); });

} // namespace
} // namespace mapedit::testing
