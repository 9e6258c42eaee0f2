#include "app/form.h"
#include "app/status_overlay.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

namespace mapedit {

// ---------------------------------------------------------------------------------------------
// Components and scene

TForm1::TForm1(IPlatform& platform, const TPictureSet& pictures, std::filesystem::path mapFolder,
               std::optional<std::filesystem::path> historyFolder)
    : ItemList(pictures.ItemList), DXImageCursor(pictures.DXImageCursor), DXImage(pictures.DXImage),
      Document(DXSpriteEngine, pictures.DXImage, std::move(mapFolder), std::move(historyFolder)),
      m_platform(platform) {
    // The surface comes up first and raises its start-up events; then the scene is built.
    DXDrawInitializing();
    DXDrawInitialize();
    DXDrawInitializeSurface();
    FormCreate();
    Document.AttachCursor(PositionCur);
    Document.RecoverInterruptedSave();
}

void TForm1::FormCreate() {
    // The scene's sprites keep no link to the form: each tick hands them what they read.
    WinPaste = DXSpriteEngine.Create<TWinPaste>(DXImage);
    WinPaste->PreviewFrame = 0;
    WinPaste->PictureName = "Кирпич";
    WinPaste->X = WinPasteX;
    WinPaste->Y = WinPasteY;
    WinPaste->SetZ(WinPasteZ);
    WinPaste->Image = &DXImage.Find(WinPaste->PictureName);
    WinPaste->Width = WinPaste->Image->Width();
    WinPaste->Height = WinPaste->Image->Height();

    for (int n = 1; n <= SlotCount; ++n) {
        TMyItem* item = DXSpriteEngine.Create<TMyItem>(n);
        item->X = SlotX(n);
        item->Y = SlotY(n);
        item->SetZ(PaletteZ);
        item->Image = &ItemList.Find(std::to_string(n));
        item->Width = item->Image->Width();
        item->Height = item->Image->Height();
        PaletteItems[n - 1] = item;
    }

    for (int n = 1; n <= TabCount; ++n) {
        TMyBut* button = DXSpriteEngine.Create<TMyBut>();
        button->Active = 0;
        button->X = TabLeft;
        button->Y = TabY(n);
        button->SetZ(PaletteZ);
        button->Image = &DXImageCursor.Find("But" + std::to_string(n) + "P");
        button->Width = button->Image->Width();
        button->Height = button->Image->Height();
        Buttons[n - 1] = button;
    }

    RulerBack = DXSpriteEngine.Create<TBack>();
    RulerBack->SetMapSize(1, 1);
    RulerBack->Tile = true;
    RulerBack->SetZ(RulerZ);
    RulerBack->Image = &DXImageCursor.Find("Фон_линейка");

    Backdrop = DXSpriteEngine.Create<TBack>();
    Backdrop->SetMapSize(1, 1);
    Backdrop->Tile = true;
    Backdrop->Y = 16;
    Backdrop->SetZ(BackdropZ);
    Backdrop->Image = &DXImageCursor.Find("Фон");

    PanelBack = DXSpriteEngine.Create<TBack>();
    PanelBack->SetMapSize(1, 1);
    PanelBack->Tile = false;
    PanelBack->Y = PanelTop;
    PanelBack->SetZ(PanelBackZ);
    PanelBack->Image = &DXImageCursor.Find("PanelEdit");

    EditCursor = DXSpriteEngine.Create<TEditCursor>(DXImageCursor);
    EditCursor->X = MouseX;
    EditCursor->Y = MouseY;
    EditCursor->SetZ(EditCursorZ);
    EditCursor->Image = &DXImageCursor.Find("Cursor1");
    EditCursor->Width = EditCursor->Image->Width();
    EditCursor->Height = EditCursor->Image->Height();

    PositionCur = DXSpriteEngine.Create<TPositionCur>();
    PositionCur->Reset();
    Map.ScrollMapX = 0;
    Map.ScrollMapY = 0;
    PositionCur->SetZ(PositionCurZ);
    PositionCur->Image = &DXImageCursor.Find("PositionCur");
    PositionCur->Width = PositionCur->Image->Width();
    PositionCur->Height = PositionCur->Image->Height();

    // Above the map objects and the tool panel, under the cell cursor and the pointer; it draws
    // nothing below the map view.
    MapViewLayer = DXSpriteEngine.CreateWithZ<TMapViewLayer>(MapViewLayerZ, DXImage,
                                                             DXImageCursor.Find("Фон"));
    // Over the markers, under the cell cursor and the pointer.
    EditOverlay = DXSpriteEngine.CreateWithZ<TEditOverlay>(EditOverlayZ);

    // The backdrop shows through the map view between the objects; below the view, the panel's
    // picture hides it. The selection, the notice, the cell cursor and the pointer change too
    // often to keep.
    KeptView = std::make_unique<TKeptViewLayer>(
        TKeptViewLayer::TScene{Backdrop, PanelBack, MapViewHeight, EditOverlayZ});
}

// ---------------------------------------------------------------------------------------------
// Start-up and teardown

void TForm1::FormActivate() {
    Map.MapWidth = 32;
    Map.MapHeight = 20;
    m_platform.ShowCursor(false);
    But1()->Active = 1;
    // Built and then moved in: GCC 12 at -O3 takes assigning a literal here for an overlapping
    // copy (a false -Wrestrict, GCC bug 105329).
    PositionCur->Paste = std::string("1");
}

void TForm1::FormClose() {
    KeptView.reset();
    for (TSprite* sprite :
         std::initializer_list<TSprite*>{WinPaste, EditCursor, PositionCur, MapViewLayer,
                                         EditOverlay, Backdrop, RulerBack, PanelBack}) {
        DXSpriteEngine.Destroy(sprite);
    }
    for (TMyItem*& item : PaletteItems) {
        DXSpriteEngine.Destroy(item);
        item = nullptr;
    }
    for (TMyBut*& button : Buttons) {
        DXSpriteEngine.Destroy(button);
        button = nullptr;
    }
    WinPaste = nullptr;
    EditCursor = nullptr;
    PositionCur = nullptr;
    MapViewLayer = nullptr;
    EditOverlay = nullptr;
    Backdrop = nullptr;
    RulerBack = nullptr;
    PanelBack = nullptr;
    Document.AttachCursor(nullptr);
    Map.DestroyAllObjects();
}

void TForm1::Close() {
    if (m_closed) {
        return;
    }
    FormClose();
    DXDrawFinalizeSurface();
    DXDrawFinalize();
    m_closed = true;
    Document.FlushHistory();
}

// ---------------------------------------------------------------------------------------------
// Events between ticks

template <typename F> void TForm1::Guarded(F&& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        ShowError(error.what());
    }
}

void TForm1::HandleEvent(const TEvent& event) {
    if (m_closed) {
        return;
    }
    switch (event.Kind) {
    case TEventKind::Quit:
        Document.KeepDiscardedMap();
        Close();
        return;
    case TEventKind::FocusGained:
        AppActive = true;
        return;
    case TEventKind::FocusLost:
        AppActive = false;
        InputStates = 0;
        return;
    case TEventKind::Expose:
        Present();
        return;
    default:
        break;
    }

    if (event.Kind == TEventKind::MouseMove || event.Kind == TEventKind::MouseDown ||
        event.Kind == TEventKind::MouseUp) {
        m_pointerX = event.X;
        m_pointerY = event.Y;
    }
    if (m_mode == TFormMode::ErrorBox) {
        HandleErrorBoxEvent(event);
    } else if (m_mode == TFormMode::Help) {
        if (event.Kind == TEventKind::KeyDown || event.Kind == TEventKind::MouseDown) {
            CloseHelpCard();
        }
    } else {
        HandleFormEvent(event);
    }
}

void TForm1::HandleErrorBoxEvent(const TEvent& event) {
    // The box is modal: it takes every key and mouse event until it is closed.
    if (event.Kind == TEventKind::KeyDown &&
        (event.Key == TKey::Enter || event.Key == TKey::Space || event.Key == TKey::Escape)) {
        CloseErrorBox();
    } else if (event.Kind == TEventKind::MouseMove) {
        m_errorBox.Hover(event.X, event.Y);
        Present();
    } else if (event.Kind == TEventKind::MouseDown && event.Button == TMouseButton::Left) {
        m_errorBox.Hover(event.X, event.Y);
        m_errorBox.Press(event.X, event.Y);
        Present();
    } else if (event.Kind == TEventKind::MouseUp && event.Button == TMouseButton::Left) {
        if (m_errorBox.Release(event.X, event.Y)) {
            CloseErrorBox();
        } else {
            Present();
        }
    }
}

// Editing and Menu: with the menu open, the mouse over the panel belongs to the menu; anywhere
// else the form's handlers take it as while editing.
void TForm1::HandleFormEvent(const TEvent& event) {
    const bool onPanel = m_mode == TFormMode::Menu && event.X >= 0 && event.X < ScreenWidth &&
                         event.Y >= 0 && event.Y < MenuPanelHeight;
    switch (event.Kind) {
    case TEventKind::KeyDown:
        Guarded([&] { FormKeyDown(event.Key); });
        break;
    case TEventKind::MouseMove: {
        const int hot = onPanel ? MenuButtonAt(event.X, event.Y) : -1;
        if (hot != m_hotButton) {
            m_hotButton = hot;
            m_platform.SetHandPointer(hot >= 0);
            Present();
        }
        if (!onPanel) {
            FormMouseMove(event.X, event.Y);
        }
        break;
    }
    case TEventKind::MouseDown:
        if (onPanel) {
            if (event.Button == TMouseButton::Left) {
                m_pressedButton = MenuButtonAt(event.X, event.Y);
                Present();
            }
        } else {
            m_pressOnSurface = true;
            Guarded(
                [&] { DXDrawMouseDown(event.Button, event.Shift, event.Ctrl, event.X, event.Y); });
        }
        break;
    case TEventKind::MouseUp:
        if (m_pressedButton >= 0 && event.Button == TMouseButton::Left) {
            // A button clicks when the mouse is released over the button it was pressed on.
            const int pressed = m_pressedButton;
            m_pressedButton = -1;
            Present();
            if (onPanel && MenuButtonAt(event.X, event.Y) == pressed) {
                ClickMenuButton(pressed);
            }
        } else if (m_pressOnSurface || !onPanel) {
            m_pressOnSurface = false;
            DXDrawMouseUp(event.Button, event.X, event.Y);
        }
        break;
    default:
        break;
    }
}

void TForm1::FormKeyDown(TKey key) {
    if (key == TKey::Tab) {
        if (m_mode == TFormMode::Editing) {
            ToggleOverview();
        }
        return;
    }
    if (key == TKey::Help) {
        if (m_mode == TFormMode::Editing && DXTimer.Enabled()) {
            ShowHelpCard();
        }
        return;
    }
    if ((key == TKey::Pick || key == TKey::Fill) && m_mode == TFormMode::Editing &&
        Map.MapWidth >= 1 && Map.MapHeight >= 1) {
        const TCell cell{PositionCur->PosX, PositionCur->PosY};
        key == TKey::Pick ? PickAt(cell) : FillAround(cell);
        return;
    }
    if (key == TKey::Copy || key == TKey::Cut || key == TKey::Paste || key == TKey::Delete) {
        if (m_mode == TFormMode::Editing && Map.MapWidth >= 1 && Map.MapHeight >= 1) {
            RegionKey(key);
        }
        return;
    }
    if (key == TKey::Undo || key == TKey::Redo) {
        if (m_mode == TFormMode::Editing) {
            key == TKey::Undo ? Undo() : Redo();
            m_editingKeysHeldOver = true;
        }
        return;
    }
    // Esc in the menu works as "Продолжить".
    if (key == TKey::Escape && m_mode == TFormMode::Menu) {
        SpeedButton1Click();
        return;
    }
    // Esc opens the menu while editing with the frame timer running: a surface that is gone
    // stops the timer, and then Esc does nothing.
    if (key != TKey::Escape || m_mode != TFormMode::Editing || !DXTimer.Enabled()) {
        return;
    }
    DXTimer.SetEnabled(false);
    Document.EndStroke();
    m_mouseRect.reset();
    m_mode = TFormMode::Menu;
    m_platform.ShowCursor(true);
    m_hotButton = -1;
    Present();
}

void TForm1::ShowHelpCard() {
    DXTimer.SetEnabled(false);
    Document.EndStroke();
    m_mouseStroke.reset();
    m_mouseRect.reset();
    m_mode = TFormMode::Help;
    m_helpCard.Show(m_platform);
    Present();
}

void TForm1::CloseHelpCard() {
    m_helpCard.Hide();
    m_mode = TFormMode::Editing;
    ReturnKeysToMap();
    // Any key closes the card: a Z or an X that did waits until it is let go.
    m_editingKeysHeldOver = true;
    DXTimer.SetEnabled(true);
    Present();
}

void TForm1::ReturnKeysToMap() {
    // A key tapped while the menu, a box or the card had the keyboard was theirs (the Space that
    // closed a box): the next tick must not take it for a tap meant for the map.
    m_platform.ForgetKeyTaps();
}

void TForm1::FormMouseMove(int x, int y) {
    MouseX = x;
    MouseY = y;
    if (m_mouseRect) {
        if (const std::optional<TCell> cell = EditableCellAt(x, y)) {
            m_mouseRect->Corner = *cell;
            if (m_mouseRect->Select) {
                Regions.Select(m_mouseRect->Anchor, *cell);
            }
        }
    }
    if (m_mouseStroke) {
        if (const std::optional<TCell> cell = EditableCellAt(x, y)) {
            StrokeTo(*cell);
        }
    }
}

void TForm1::ToggleOverview() {
    // The overview covers the backgrounds, and the cell cursor would stand over it at its place
    // in the normal view; the overview marks the cursor's cell itself.
    MapViewLayer->SetMode(OverviewShown() ? TMapViewMode::Normal : TMapViewMode::Overview,
                          {Backdrop, RulerBack, PositionCur});
}

void TForm1::DXDrawMouseDown(TMouseButton button, bool shift, bool ctrl, int x, int y) {
    const std::optional<TCell> cell = EditableCellAt(x, y);
    // In the normal view Ctrl with the left button selects, Shift with the left or right button
    // drags a rectangle to fill or erase; the cursor stays where it is.
    const bool select = ctrl && button == TMouseButton::Left;
    const bool rectangle = shift && !ctrl && button != TMouseButton::Middle;
    if (cell && (select || rectangle)) {
        m_mouseRect = TMouseRect{button, select, *cell, *cell};
        if (select) {
            Regions.Select(*cell, *cell);
        }
    } else if (button == TMouseButton::Left && m_mode == TFormMode::Editing && y < MapViewHeight) {
        ClickMapView(x, y);
    }
    // In the normal view the left button paints and the right erases along the pointer's way,
    // the middle one picks the object under it.
    if (cell && !m_mouseRect) {
        if (button == TMouseButton::Middle) {
            PickAt(*cell);
        } else {
            m_mouseStroke = TMouseStroke{button, *cell};
            StrokeTo(*cell);
        }
    }
    WinPaste->PreviewFrame = 0;
    MouseDown = 1;
    PalettePress(EditCursor->ButtonN, Buttons, PaletteItems, PositionCur->Paste, ItemList);
}

void TForm1::DXDrawMouseUp(TMouseButton, int, int) {
    MouseDown = 0;
    // Any release ends a drag, as it clears MouseDown: a release lost outside the window leaves
    // no stroke running. Its changes are one undo step, ended by the next tick where no editing
    // key is held.
    m_mouseStroke.reset();
    // A rectangle is filled or erased where the pointer last was over the map.
    if (const std::optional<TMouseRect> drag = std::exchange(m_mouseRect, std::nullopt);
        drag && !drag->Select) {
        if (drag->Button == TMouseButton::Left) {
            if (const std::optional<std::uint16_t> code = ChosenCode()) {
                Regions.FillRectangle(drag->Anchor, drag->Corner, *code);
            }
        } else if (Regions.EraseRectangle(drag->Anchor, drag->Corner) > 0) {
            Beep();
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The tick

void TForm1::DXTimerTimer(int) {
    if (m_closed) {
        return;
    }
    CheckAutosave();
    Guarded([&] {
        if (!m_platform.SurfaceReady()) {
            return;
        }
        // The frame is drawn aside and shown once whole: a tick that fails leaves the last
        // frame on the screen, under the error box.
        m_drawingFrame = true;
        try {
            DrawFrame(m_drawing, m_drawingRows);
        } catch (...) {
            m_drawingFrame = false;
            throw;
        }
        m_drawingFrame = false;
        std::swap(m_frame, m_drawing);
        std::swap(m_frameRows, m_drawingRows);
        m_frameBelowKey = KeptView ? KeptView->BelowKey() : 0;
        // The backdrop moves every tick: wherever the map view shows it, the rows differ from
        // the last frame's.
        Present(Backdrop->Visible ? std::optional<TRowBand>({0, MapViewHeight - 1}) : std::nullopt);
    });
    // Once the first frame shows, so that the first menu does not wait for them.
    PrepareCaptions();
}

void TForm1::PrepareCaptions() {
    if (m_captionsReady) {
        return;
    }
    m_captionsReady = true;
    for (std::size_t i = 0; i < MenuButtons.size(); ++i) {
        m_captions[i] = m_platform.RenderText(MenuButtons[i].Caption);
    }
}

void TForm1::DrawFrame(TBackBuffer& buffer, TDeferredRows& deferred) {
    InputStates = AppActive ? m_platform.PollInputStates() : 0;
    DXSpriteEngine.ReleaseDead();
    AdvanceScene();
    DXSpriteEngine.AdvanceAll(1);
    TStatusValues values;
    values.TicksPerSecond = DXTimer.TicksPerSecond;
    values.MouseX = MouseX;
    values.MouseY = MouseY;
    values.PosX = PositionCur->PosX;
    values.PosY = PositionCur->PosY;
    values.ButtonN = EditCursor->ButtonN;
    values.Interval = DXTimer.Interval;
    values.CellCode = Map.Code(PositionCur->PosX, PositionCur->PosY);
    values.Paste = PositionCur->Paste;
    values.ScrollMapX = Map.ScrollMapX;
    values.ScrollMapY = Map.ScrollMapY;
    values.MouseDown = MouseDown == 1;
    for (int tab = 0; tab < 4; ++tab) {
        values.Active[tab] = Buttons[tab]->Active;
    }
    const auto writeStatus = [&](TBackBuffer& target) {
        TCanvas canvas(target);
        canvas.Log = OverlayLog;
        WriteStatusOverlay(canvas, values);
    };
    // The frame starts black; the backdrop, tiled over the whole screen everywhere but in the
    // overview, paints that black itself where it is transparent instead of a clear beforehand.
    if (KeptView) {
        // The status lines lie on the panel, which is kept while nothing on it changes; a log of
        // the lines written wants them written every frame.
        m_statusKey.clear();
        AppendStatusKey(values, m_statusKey);
        const TKeptViewLayer::TDrawnBelow below{writeStatus, OverlayLog ? nullptr : &m_statusKey};
        KeptView->Render(DXSpriteEngine, buffer, &deferred, &below);
    } else {
        DXSpriteEngine.RenderAllOverBlack(buffer);
        writeStatus(buffer);
    }
}

// The scene's sprites in the order they were created, each handed what it reads. The engine
// then advances every other sprite (the map's objects have nothing to do in a tick).
void TForm1::AdvanceScene() {
    WinPaste->Update(PositionCur->Paste);
    ShowTabPictures(Buttons, DXImageCursor);
    // Each of the three background layers moves the backdrop one step a tick.
    Backdrop->Drift(3);
    EditCursor->Update(MouseX, MouseY);
    // With a Ctrl key held, the keys of Ctrl+Z and the like neither place nor erase.
    // So does the Z of Ctrl+Z still held after Ctrl was let go: place and erase wait after
    // undo and redo until their keys are up.
    constexpr TInputStates Editing = StateBit(isButton1) | StateBit(isButton2);
    if ((InputStates & Editing) == 0) {
        m_editingKeysHeldOver = false;
    }
    // Shift with the arrows draws a selection, and neither places nor erases either.
    const bool shift = (InputStates & StateBit(isShiftHeld)) != 0;
    const bool modified = shift || (InputStates & StateBit(isControlHeld)) != 0;
    TInputStates states = modified || m_editingKeysHeldOver ? InputStates & ~Editing : InputStates;
    m_beepedThisTick = false;
    // With a selection, Z/Space and X/Enter work on it instead of the cursor's cell.
    if (Regions.HasSelection()) {
        SelectionKeys(states);
        states &= ~Editing;
    }
    m_statesBefore = InputStates;
    const TCell before{PositionCur->PosX, PositionCur->PosY};
    if (PositionCur->Update(states, Map).Erased) {
        Beep();
    }
    if (const TCell after{PositionCur->PosX, PositionCur->PosY}; after != before) {
        if (shift) {
            Regions.ExtendSelection(before, after);
        } else {
            Regions.DropSelection();
        }
    }
    MapViewLayer->Update(CurrentMapView());
    UpdateEditOverlay();
    // A stroke lasts from the tick where placing or erasing became active (or a mouse button
    // went down in the map view) until one where neither is.
    if ((states & Editing) == 0 && !m_mouseStroke) {
        Document.EndStroke();
    }
}

TMapView TForm1::CurrentMapView() const {
    return {Map.ScrMap(),   Map.MapWidth,      Map.MapHeight,    Map.ScrollMapX,
            Map.ScrollMapY, PositionCur->PosX, PositionCur->PosY};
}

// ---------------------------------------------------------------------------------------------
// Menu buttons

void TForm1::ClickMenuButton(int index) {
    Guarded([&] {
        switch (MenuButtons[index].Number) {
        case 1:
            SpeedButton1Click();
            break;
        case 2:
            SpeedButton2Click();
            break;
        case 3:
            SpeedButton3Click();
            break;
        case 4:
            SpeedButton4Click();
            break;
        case 5:
            SpeedButton5Click();
            break;
        case 7:
            SpeedButton7Click();
            break;
        case 8:
            SpeedButton8Click();
            break;
        default:
            break; // "Сохранить карту как..." has no action
        }
    });
}

// ---------------------------------------------------------------------------------------------
// Presenting

void TForm1::CompleteFrame() {
    if (!m_frameRows.Empty()) {
        m_frameRows.WriteInto(m_frame);
    }
}

const TBackBuffer& TForm1::Screen() {
    if (m_overlaid) {
        return m_composite;
    }
    CompleteFrame();
    return m_frame;
}

const TBackBuffer& TForm1::BackBuffer() {
    if (m_drawingFrame) {
        if (!m_drawingRows.Empty()) {
            m_drawingRows.WriteInto(m_drawing);
        }
        return m_drawing;
    }
    CompleteFrame();
    return m_frame;
}

void TForm1::Present(std::optional<TRowBand> redrawn) {
    if (m_closed) {
        return;
    }
    m_overlaid = m_mode != TFormMode::Editing;
    // The rows the frame left out are made as they are shown, where the hint covers them.
    if (m_overlaid || !redrawn || redrawn->First > 0 || redrawn->Last < m_frameRows.Rows() - 1) {
        CompleteFrame();
    }
    if (!m_overlaid) {
        TFrameHints hints;
        hints.Redrawn = redrawn;
        hints.RedrawnRows = m_frameRows.Empty() ? nullptr : &m_frameRows;
        // The panel's rows are the same in every frame drawn with the same key for them.
        hints.Same = {MapViewHeight, ScreenHeight - 1};
        hints.SameKey = m_frameBelowKey;
        m_platform.Present(m_frame.Data(), hints);
        return;
    }
    m_composite = m_frame;
    if (Panel1Visible()) {
        std::array<TButtonLook, 8> looks{};
        for (int i = 0; i < 8; ++i) {
            looks[i] = i == m_pressedButton && i == m_hotButton ? TButtonLook::Pressed
                       : i == m_hotButton                       ? TButtonLook::Hot
                                                                : TButtonLook::Plain;
        }
        PrepareCaptions();
        DrawMenuPanel(m_composite, m_captions, looks);
    }
    m_helpCard.Draw(m_composite);
    m_errorBox.Draw(m_composite);
    m_platform.Present(m_composite.Data(), TFrameHints{});
}

} // namespace mapedit
