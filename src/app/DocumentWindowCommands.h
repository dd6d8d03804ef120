#pragma once

#include "framework/CmdTarget.h"

#include <QPointer>
#include <QWidget>

// The commands a document window offers beside its canvas: Grid and Charater (the option
// dialogs), Help Topics and the help button, Online, and the four skins. Each document window
// has one, right after its view on the command route, so these commands are there exactly while
// a document window is active. Grid and the skins that reach the canvas repaint the window's view.
class CDocumentWindowCommands : public CCmdTarget {
public:
    explicit CDocumentWindowCommands(QWidget* view);

private:
    void RepaintView() const;

    QPointer<QWidget> m_pView; // the window's view, owned by the window
};
