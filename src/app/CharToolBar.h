#pragma once

#include "ToolBars.h"

#include <QToolBar>

class QComboBox;

// The character toolbar: the tool buttons, the line and rectangle style list and the character
// palette, a drop-down list of the 94 characters in the palette's order. The pen reads the palette at every step.
// While it floats it carries a close button; once closed it stays hidden for the rest of the run:
// no menu shows it again.
class CCharToolBar : public QToolBar {
    Q_OBJECT
public:
    CCharToolBar(const QString& title, QWidget* parent, ToolBars::ActionLookup actions);

    // Adds the buttons of the character toolbar's table and builds the palette in its place.
    void AddButtonsAndPalette();
    // Makes item nIndex the palette's selection.
    void SetPaletteSel(int nIndex);
    // Selects the item of a character; false when the palette has none.
    bool SelectCharacter(char ch);
    // The first byte of the selected item's text.
    char CurrentCharacter() const;
    // Once the user has closed it, the toolbar stays hidden whoever asks to show it.
    void setVisible(bool visible) override;

    QComboBox* m_wndPalette = nullptr;
    // The line and rectangle tools' style, before the palette; the choice is kept in the settings.
    QComboBox* m_wndStyle = nullptr;

private:
    void AddStyleList();
    void AddCloseButton();
    void OnClose();

    ToolBars::ActionLookup m_actions;
    QAction* m_pCloseAction = nullptr;
    bool m_bClosed = false;
};
