#include "app/form.h"
#include "app/help_card_text.h"

#include <filesystem>
#include <string>
#include <vector>

// The form's commands: undo and redo, the autosave, the menu's commands, the start's level and
// notices, the error box.

namespace mapedit {

// ---------------------------------------------------------------------------------------------
// Undo and redo

void TForm1::Undo() {
    Document.Undo();
}

void TForm1::Redo() {
    Document.Redo();
}

// ---------------------------------------------------------------------------------------------
// The history

void TForm1::CheckAutosave() {
    Document.CheckAutosave(m_platform.NowMs());
}

int TForm1::MsUntilAutosave(std::uint64_t now) const {
    return Document.MsUntilAutosave(now);
}

// ---------------------------------------------------------------------------------------------
// Menu commands

void TForm1::SpeedButton1Click() {
    m_mode = TFormMode::Editing;
    m_hotButton = -1;
    m_pressedButton = -1;
    m_platform.SetHandPointer(false);
    ReturnKeysToMap();
    DXTimer.SetEnabled(true);
    m_platform.ShowCursor(false);
    Present();
}

void TForm1::SpeedButton2Click() {
    Document.KeepDiscardedMap();
    Close();
}

void TForm1::SpeedButton3Click() {
    NewMap(32, 20);
}

void TForm1::SpeedButton7Click() {
    NewMap(64, 40);
}

void TForm1::SpeedButton8Click() {
    NewMap(128, 80);
}

void TForm1::NewMap(int width, int height) {
    Regions.DropSelection();
    if (Document.NewMap(width, height)->KeptInHistory) {
        Notify({KeptInHistoryNotice("")});
    }
}

void TForm1::SpeedButton5Click() {
    if (const TCommandResult saved = Document.Save(); !saved) {
        ShowError(saved.Error());
    } else {
        Notify({SavedNotice()});
    }
}

void TForm1::OpenLevelAtStart() {
    std::error_code ignored;
    const auto present = [&](std::string_view name) {
        return std::filesystem::symlink_status(Document.MapFolder() / name, ignored).type() !=
               std::filesystem::file_type::not_found;
    };
    if (present(MapInfName) || present(MapNlrName)) {
        // The empty map's first frame, so that a load that fails shows its box over the
        // editor rather than over a black screen.
        DXTimerTimer(1);
        if (LoadMap()) {
            Notify({OpenedAtStartNotice(Map.MapWidth, Map.MapHeight)});
        }
    }
}

void TForm1::GreetAtStart(bool levelBeside, bool firstStart) {
    // After the notice of a level opened at start, if any.
    std::vector<std::string> lines = Notices().Text();
    // Only a pair that loads is offered; a broken one says why when it is loaded.
    if (levelBeside) {
        if (const TResult<TMapData> level = LoadMapPair(Document.MapFolder())) {
            lines.push_back(LevelBesideNotice(level->Width, level->Height));
        }
    }
    if (firstStart) {
        lines.push_back(FirstStartNotice());
    }
    if (!lines.empty()) {
        Notify(lines);
    }
}

void TForm1::SpeedButton4Click() {
    if (LoadMap()) {
        Notify({LoadedNotice(Map.MapWidth, Map.MapHeight)});
    }
}

bool TForm1::LoadMap() {
    const TCommandResult loaded = Document.Load();
    if (!loaded) {
        ShowError(loaded.Error());
        return false;
    }
    Regions.DropSelection();
    if (loaded->KeptInHistory) {
        // Shown after the load's own notice: the map thrown away matters more.
        m_keptNoticePending = true;
    }
    return true;
}

void TForm1::ReplaceMap(const TMapSnapshot& map) {
    Document.ReplaceMap(map);
}

void TForm1::ShowError(const std::string& message) {
    const std::string text = message + ".";
    if (m_mode != TFormMode::ErrorBox) {
        m_modeUnderBox = m_mode;
        m_mode = TFormMode::ErrorBox;
    }
    m_errorBox.Show(text, m_platform.RenderText(text), m_platform.RenderText("Редактор карт"),
                    m_platform.RenderText("OK"));
    m_platform.SetHandPointer(false);
    Present();
}

void TForm1::CloseErrorBox() {
    m_errorBox.Hide();
    if (m_mode == TFormMode::ErrorBox) {
        m_mode = m_modeUnderBox;
    }
    if (m_mode == TFormMode::Editing) {
        ReturnKeysToMap();
    }
    // The pointer may have moved while the box had it: the button lit is the one under it now.
    const bool onPanel = m_mode == TFormMode::Menu && m_pointerX >= 0 && m_pointerX < ScreenWidth &&
                         m_pointerY >= 0 && m_pointerY < MenuPanelHeight;
    m_hotButton = onPanel ? MenuButtonAt(m_pointerX, m_pointerY) : -1;
    m_pressedButton = -1;
    m_platform.SetHandPointer(m_hotButton >= 0);
    Present();
}

} // namespace mapedit
