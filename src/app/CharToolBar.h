#pragma once

#include "ToolBars.h"

#include <QToolBar>

class QComboBox;

// The character toolbar: the pen and eraser buttons and the character palette, a drop-down list
// of the 94 characters in the palette's order. The pen reads the palette at every step.
class CCharToolBar : public QToolBar {
    Q_OBJECT
public:
    CCharToolBar(const QString& title, QWidget* parent, ToolBars::ActionLookup actions);

    // Adds the buttons of the toolbar table and builds the palette in its place. Always true.
    bool LoadPaletteBar(int nIDResource);
    // Makes item nIndex the palette's selection. Always true.
    bool SetPaletteSel(int nIndex);
    // The first byte of the selected item's text.
    char CurrentCharacter() const;

    QComboBox* m_wndPalette = nullptr;

private:
    ToolBars::ActionLookup m_actions;
};
