#pragma once

#include <QColor>
#include <QString>

class QWidget;

// Named skins: the colours of frames, title bars and dialogs. Four skins ship with the program
// (Corona, Devior, Futuralll, Kromo) as ":/skins/<name>.skin" files; "Corona" is applied at every
// start. The skin's colours are the whole program's palette, so every window and dialog follows
// every change of skin at once; the main and document windows also carry the skin object
// "MainFrame", whose title bars are drawn in the skin's title colours. The drawing canvas paints
// with its own fixed colours, so no skin reaches it.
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
// Draws the window's frame with that object of the current skin from now on.
bool AttachWindow(QWidget* window, const QString& objectName);
// Stops skinning new windows.
void Shutdown();

// The current skin; empty name before the first successful load.
const SSkin& Current();
// Parses a skin file's text; false when it is not a skin.
bool Parse(const QByteArray& text, SSkin& skin);

} // namespace Skin
