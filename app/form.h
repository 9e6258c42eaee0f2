#pragma once
#include "app/edit_overlay.h"
#include "app/error_box.h"
#include "app/frame_timer.h"
#include "app/help_card.h"
#include "app/map_view_layer.h"
#include "app/menu_panel.h"
#include "draw/picture_list.h"
#include "editing/map_document.h"
#include "editing/map_state.h"
#include "editing/position_cursor.h"
#include "editing/region_editor.h"
#include "editing/undo_log.h"
#include "map/history.h"
#include "map/map_files.h"
#include "palette/edit_cursor.h"
#include "palette/palette.h"
#include "palette/panel_layout.h"
#include "palette/tab_button.h"
#include "palette/win_paste.h"
#include "platform/platform.h"
#include "sprites/editor_sprites.h"
#include "sprites/kept_view_layer.h"
#include "sprites/sprite.h"

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Sections: components and scene - start-up and teardown - events between ticks - the tick -
// undo and redo - the history - menu commands - presenting (the map, its undo log, history and
// commands are the map document's: editing/map_document.h). The definitions: routing, the scene,
// the tick and presenting in app/form.cpp; the editing tools in app/form_tools.cpp; undo, the
// history, the menu's commands, the start and the error box in app/form_commands.cpp.

namespace mapedit {

// What the form is doing: which of its parts takes the keyboard and the mouse.
//   Editing  - ticks run; keys and mouse go to the form's handlers.
//   Menu     - ticks stop; the menu panel takes the mouse over it, the form the mouse elsewhere.
//   ErrorBox - the modal error box takes every key and mouse event until it is closed, then
//              the form returns to the mode under it.
//   Help     - ticks stop; the help card is shown over the map view until any key or click.
enum class TFormMode { Editing, Menu, ErrorBox, Help };

// The editor's one form: owns the sprite engine, the map document, the frame timer and the
// scene, runs the tick, routes the keyboard, the mouse, the menu panel and the error box, and
// presents the frame. Its members
// stand in the order they are built in (the map needs the engine, the scene the pictures), not
// in the order that packs them tightest: there is one form.
class TForm1 { // NOLINT(clang-analyzer-optin.performance.Padding)
public:
    // Creates the components (the surface raises its start-up events) and builds the scene.
    // Map files are read from and written to `mapFolder`. Maps that a save replaces or that the
    // editor discards unsaved are kept in the history in `historyFolder`; without one nothing
    // is kept.
    TForm1(IPlatform& platform, const TPictureSet& pictures, std::filesystem::path mapFolder = ".",
           std::optional<std::filesystem::path> historyFolder = std::nullopt);
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // --- components and scene ---
    TDXTimer DXTimer;
    TSpriteEngine DXSpriteEngine;
    const TPictureList& ItemList;
    const TPictureList& DXImageCursor;
    const TPictureList& DXImage;
    // The map being edited, its undo log, its history and its commands.
    TMapDocument Document;
    TMapState& Map = Document.Map();
    // The selection, the clipboard and the region commands on the document.
    TRegionEditor Regions{Document};
    TInputStates InputStates = 0;
    int MouseX = 0;
    int MouseY = 0;
    std::uint8_t MouseDown = 0;

    TWinPaste* WinPaste = nullptr;
    TPaletteSlots PaletteItems{}; // slots 1..22 at indexes 0..21
    TTabButtons Buttons{};        // But1..But4 at indexes 0..3
    TBack* RulerBack = nullptr;
    TBack* Backdrop = nullptr;
    TBack* PanelBack = nullptr;
    TEditCursor* EditCursor = nullptr;
    TPositionCur* PositionCur = nullptr;
    // The drawing over the map view: markers and dimming, or the overview in its place.
    TMapViewLayer* MapViewLayer = nullptr;
    // The selection, a dragged rectangle and the notice over the map view.
    TEditOverlay* EditOverlay = nullptr;
    // Draws the frames, keeping the map view's objects, grid and markers between the ticks that
    // draw them alike.
    std::unique_ptr<TKeptViewLayer> KeptView;

    TMyBut* But1() const { return Buttons[0]; }
    TMyBut* But2() const { return Buttons[1]; }
    TMyBut* But3() const { return Buttons[2]; }
    TMyBut* But4() const { return Buttons[3]; }

    // --- start-up and teardown ---
    void FormActivate();
    // The editor was started on a level's folder: a pair there (or half of one) is loaded as
    // "Загрузить карту" loads it; one that does not load leaves the empty map and shows why.
    void OpenLevelAtStart();
    // The notices of the start: with `levelBeside` (started without a folder) that the current
    // folder holds a level (its size) and how to open it; on the first start for this user, that
    // F1 shows the keys.
    void GreetAtStart(bool levelBeside, bool firstStart);
    // Closes the form: FormClose, then the surface's shutdown events.
    void Close();
    bool Closed() const { return m_closed; }

    // --- events between ticks ---
    // Routes one platform event to the menu, the error box or the form's handlers.
    void HandleEvent(const TEvent& event);
    void FormKeyDown(TKey key);
    void FormMouseMove(int x, int y);
    // `shift` and `ctrl`: the modifier keys held when the button went down.
    void DXDrawMouseDown(TMouseButton button, bool shift, bool ctrl, int x, int y);
    void DXDrawMouseUp(TMouseButton button, int x, int y);
    // Tab: the overview in place of the map view, or back. A view setting, not a mode: editing
    // goes on in it, Esc opens the menu over it, and it stays until Tab.
    void ToggleOverview();
    bool OverviewShown() const { return MapViewLayer->Mode() == TMapViewMode::Overview; }
    void DXDrawInitializing() { DXTimer.SetEnabled(true); }
    void DXDrawInitialize() { DXTimer.SetEnabled(true); }
    void DXDrawInitializeSurface() { DXTimer.SetEnabled(true); }
    void DXDrawFinalizeSurface() { DXTimer.SetEnabled(false); }
    void DXDrawFinalize() { DXTimer.SetEnabled(false); }

    // True while the editor is the active application; ticks run only then.
    bool AppActive = true;
    // Whether the frame timer may tick now: a modal error box stops it as well.
    bool TickAllowed() const { return AppActive && m_mode != TFormMode::ErrorBox; }
    TFormMode Mode() const { return m_mode; }

    // --- undo and redo ---
    // Take back the newest step and make the newest undone step again, while editing.
    void Undo();
    void Redo();
    const TUndoLog& UndoLog() const { return Document.UndoLog(); }

    // --- the history ---
    // Takes the autosave when the map has had unsaved changes for a minute of the platform's
    // clock, and reports snapshots that failed; the tick and the message loop call it.
    void CheckAutosave();
    // Milliseconds until CheckAutosave has work, -1 when it has none coming.
    int MsUntilAutosave(std::uint64_t now) const;
    static constexpr std::uint64_t AutosaveIntervalMs = TMapDocument::AutosaveIntervalMs;
    THistory* History() const { return Document.History(); }
    // When set, the one-line warnings of the history go here instead of standard error.
    std::vector<std::string>*& WarningLog = Document.WarningLog;

    // --- the tick ---
    void DXTimerTimer(int lagCount);
    // When set, every line of the status overlay is logged here as it is written.
    std::vector<TTextOut>* OverlayLog = nullptr;

    // --- menu commands ---
    void SpeedButton1Click(); // "Продолжить"
    void SpeedButton2Click(); // "Выход"
    void SpeedButton3Click(); // "Новая карта 32х20"
    void SpeedButton4Click(); // "Загрузить карту"
    void SpeedButton5Click(); // "Сохранить карту"
    void SpeedButton7Click(); // "Новая карта 64х40"
    void SpeedButton8Click(); // "Новая карта 128х80"
    // Makes `map` the editor's map, the cursor on cell (1, 1): what a load does once both files
    // are read.
    void ReplaceMap(const TMapSnapshot& map);
    bool Panel1Visible() const {
        return m_mode == TFormMode::Menu ||
               (m_mode == TFormMode::ErrorBox && m_modeUnderBox == TFormMode::Menu);
    }

    // A notice in the corner of the map view for about three seconds.
    void Notify(const std::vector<std::string>& lines);
    const TNoticeBar& Notices() const { return EditOverlay->Notices(); }

    // The error box, shown with the message and a full stop.
    void ShowError(const std::string& message);
    const TErrorBox& ErrorBox() const { return m_errorBox; }
    void CloseErrorBox();

    // --- presenting ---
    // What the screen shows now: the last frame, with the menu panel and the error box over it
    // while they are open.
    const TBackBuffer& Screen();
    // The frame being drawn while a tick runs; otherwise the last frame drawn whole.
    const TBackBuffer& BackBuffer();

    // What the map view shows this tick.
    TMapView CurrentMapView() const;

private:
    void FormCreate();
    void FormClose();
    // The tick's steps from reading the input to the status overlay, drawn into `buffer`.
    void DrawFrame(TBackBuffer& buffer, TDeferredRows& deferred);
    // Writes the rows the last frame left to be made when shown into its buffer.
    void CompleteFrame();
    // The tick's update of the scene's own sprites, from the state the tick read.
    void AdvanceScene();
    // Event routing by mode.
    void HandleErrorBoxEvent(const TEvent& event);
    void HandleFormEvent(const TEvent& event);
    // A left click at (x, y) in the map view: the cursor goes to the cell there, in the overview
    // with the normal view scrolled to it.
    void ClickMapView(int x, int y);
    // The cell of the normal map view under (x, y) while editing, if any.
    std::optional<TCell> EditableCellAt(int x, int y) const;
    // Puts the cell cursor on `cell`.
    void MoveCursorTo(TCell cell);
    // Paints the chosen object into the empty cells of the line from the stroke's last cell to
    // `cell` (the left button), or erases every object on it (the right).
    void StrokeTo(TCell cell);
    // The object of `cell` becomes the chosen one: its palette tab shows, the preview plays it.
    void PickAt(TCell cell);
    // The empty area (4-connected) around `cell` gets the chosen object: one undo step.
    void FillAround(TCell cell);
    // Ctrl+C, Ctrl+X, Ctrl+V and Delete while editing.
    void RegionKey(TKey key);
    // Z/Space and X/Enter pressed with a selection fill it or erase it, once a press.
    void SelectionKeys(TInputStates states);
    // The code of the chosen object, if it has one.
    std::optional<std::uint16_t> ChosenCode() const;
    // The tick's update of the marks over the map view: the selection, a rectangle being
    // dragged, the notice kept clear of the cell cursor.
    void UpdateEditOverlay();
    void Beep();
    void ClickMenuButton(int index);
    // The new map commands: the map thrown away is told of when the history keeps it.
    void NewMap(int width, int height);
    // "Загрузить карту": true when the map on disk became the editor's map; the error box
    // otherwise.
    bool LoadMap();
    // F1 while editing: the help card, until any key or click.
    void ShowHelpCard();
    void CloseHelpCard();
    // The map has the keyboard again after the menu, a box or the help card.
    void ReturnKeysToMap();
    // Shows the frame, with the menu, the help card or an error box over it when one is open.
    // redrawn: the rows a tick drew anew under the moving backdrop (see IPlatform::Present).
    void Present(std::optional<TRowBand> redrawn = std::nullopt);
    // Renders the menu buttons' captions, once.
    void PrepareCaptions();
    // Runs a handler, showing what it throws in the error box, as the application does for an
    // error inside an event or a tick.
    template <typename F> void Guarded(F&& handler);

    IPlatform& m_platform;
    TBackBuffer m_frame;   // the last frame drawn whole: what the screen shows
    TBackBuffer m_drawing; // the next frame, while a tick draws it
    // The kept view's key of m_frame's panel rows; 0: none.
    std::uint64_t m_frameBelowKey = 0;
    std::vector<std::uint64_t> m_statusKey; // the status lines' key, kept for its memory
    // The map view's rows each of them left out, to be made as they are shown.
    TDeferredRows m_frameRows;
    TDeferredRows m_drawingRows;
    bool m_drawingFrame = false;
    TBackBuffer m_composite;
    bool m_overlaid = false;
    bool m_closed = false;
    TFormMode m_mode = TFormMode::Editing;
    TFormMode m_modeUnderBox = TFormMode::Editing;
    // While the menu is open: the button under the mouse and the one pressed, -1 for none.
    int m_hotButton = -1;
    int m_pressedButton = -1;
    // A press on the surface keeps the mouse until its release, wherever that is.
    bool m_pressOnSurface = false;
    std::array<TTextMask, 8> m_captions; // drawn by PrepareCaptions
    bool m_captionsReady = false;
    TErrorBox m_errorBox;
    THelpCard m_helpCard;
    bool m_editingKeysHeldOver = false; // place and erase wait for their keys to be let go
    // The pointer's last place, whoever took the event (the error box too).
    int m_pointerX = 0;
    int m_pointerY = 0;
    // A drag in the map view with the left button (painting) or the right (erasing): the cell
    // the last pointer sample was over, so the next one joins it by a line.
    struct TMouseStroke {
        TMouseButton Button = TMouseButton::Left;
        TCell Last;
    };
    std::optional<TMouseStroke> m_mouseStroke;
    // A drag with Shift (a rectangle filled or erased on release) or Ctrl (a selection).
    struct TMouseRect {
        TMouseButton Button = TMouseButton::Left;
        bool Select = false;
        TCell Anchor;
        TCell Corner;
    };
    std::optional<TMouseRect> m_mouseRect;
    TInputStates m_statesBefore = 0;  // the input states of the tick before
    bool m_keptNoticePending = false; // the next notice also says the history kept a map
    bool m_beepedThisTick = false;    // erasing beeps at most once a frame
};

} // namespace mapedit
