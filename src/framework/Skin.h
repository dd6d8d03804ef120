#pragma once

#include <QColor>
#include <QString>

class QWidget;

// Named skins: the colours of frames, title bars and dialogs. Four skins ship with the program
// (Corona, Devior, Futuralll, Kromo) as ":/skins/<name>.skin" files; "Corona" is applied at every
// start. A window carries a skin object ("MainFrame" for the main and document windows; every
// dialog gets the dialog object) and follows every later change of skin at once. The drawing
// canvas paints with its own fixed colours, so no skin reaches it.
namespace Skin {

struct SSkin {
    QString name;
    QColor window, windowText, base, alternateBase, button, buttonText, highlight, highlightedText, toolTipBase,
        toolTipText, titleActive, titleActiveText, titleInactive, titleInactiveText;
};

// Installs the skin style for the whole program.
void Startup();
// Loads the named skin (name compared without regard to case) and makes it current; false, with
// the previous skin left current, when there is no such skin or it cannot be read.
bool LoadSkin(const QString& name);
// The skin object every dialog created from now on gets.
void SetDialogObject(const QString& objectName);
// Draws the window's frame with that object of the current skin from now on.
bool AttachWindow(QWidget* window, const QString& objectName);
// Stops skinning new windows.
void Shutdown();

// The current skin; empty name before the first successful load.
const SSkin& Current();
// Parses a skin file's text; false when it is not a skin.
bool Parse(const QByteArray& text, SSkin& skin);

} // namespace Skin
