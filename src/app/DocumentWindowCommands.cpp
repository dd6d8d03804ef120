#include "DocumentWindowCommands.h"

#include "framework/CommandIds.h"
#include "framework/Modal.h"
#include "framework/Services.h"
#include "framework/Skin.h"
#include "help/Help.h"
#include "settings/CharacterDlg.h"
#include "settings/GridDlg.h"

CDocumentWindowCommands::CDocumentWindowCommands(QWidget* view) : m_pView(view) {
    MapCommand(ID_GRID, [this] {
        CGridDlg dialog(ZMainWindow());
        ZRunModal(dialog);
        RepaintView(); // OK or Cancel: the view shows the grid as the settings now stand
    });
    MapCommand(ID_CHARACTER, [] {
        CCharacterDlg dialog(ZMainWindow());
        ZRunModal(dialog);
    });
    MapCommand(ID_HELP_FINDER, [] { Help::OpenHelpTopics(); });
    MapCommand(ID_HELP_BUTTON, [] { Help::OpenHelpTopics(); });
    MapCommand(ID_ONLINE, [] { Help::OpenOnline(); });
    // Devior asks for no repaint of its own; the new skin's window colour repaints the view's margin
    // anyway, as it reaches every window. The other three repaint the view.
    MapCommand(ID_SKIN_DEVIOR, [] { Skin::LoadSkin(QStringLiteral("Devior")); });
    const std::pair<int, const char*> repainting[] = {
        {ID_SKIN_FUTURALLL, "Futuralll"}, {ID_SKIN_CORONA, "Corona"}, {ID_SKIN_KROMO, "Kromo"}};
    for (const auto& [id, name] : repainting)
        MapCommand(id, [this, skin = QString::fromLatin1(name)] {
            Skin::LoadSkin(skin);
            RepaintView();
        });
}

void CDocumentWindowCommands::RepaintView() const {
    if (m_pView)
        m_pView->update();
}
