/*
 * Fills a toolbar with command buttons, a style list and the character palette, in the order of a
 * table. AddButtonsAndPalette has to run before a character is selected, because it creates the
 * palette. Items are added in the order of kPalette, so an index there is also an item's index,
 * and CurrentCharacter reads the character back from the item's text. Closing sets a flag that
 * setVisible checks from then on.
 */
#include "CharToolBar.h"

#include "Commands.h"
#include "core/CharacterOrders.h"
#include "framework/ComboAccessible.h"
#include "settings/Settings.h"
#include "view/tools/ShapeStyle.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QStyle>

#include <algorithm>

namespace {
constexpr int kPaletteWidth = 40;
constexpr int kStyleWidth = 52;
constexpr int kPaletteListHeight = 300; // pixels of the open list; the rest scrolls
} // namespace

CCharToolBar::CCharToolBar(const QString& title, QWidget* parent, ToolBars::ActionLookup actions)
    : QToolBar(title, parent), m_actions(std::move(actions)) {}

void CCharToolBar::AddButtonsAndPalette() {
    const std::span<const int> table = CharacterToolBar();
    // The result is the palette's index in the table. With 12 entries and place 8, entries 9 to 11
    // are added after the palette; entry 8 itself is skipped.
    const std::size_t place = ToolBars::AddButtons(this, table, m_actions);
    AddStyleList();
    m_wndPalette = new CNamedComboBox(QStringLiteral("Palette"), this);
    m_wndPalette->setObjectName(QStringLiteral("palette"));
    // A label for assistive technology only: the toolbar shows no text.
    auto* label = new QLabel(QStringLiteral("Palette"), this);
    label->setObjectName(QStringLiteral("paletteLabel"));
    label->setBuddy(m_wndPalette);
    label->hide();
    m_wndPalette->setEditable(false);
    m_wndPalette->setWhatsThis(
        QStringLiteral("The palette: the character the pen stamps. It lists the 94 printable characters; change it "
                       "at any time, even between two strokes."));
    m_wndPalette->setFixedWidth(kPaletteWidth);
    for (const char ch : CharacterOrders::kPalette)
        m_wndPalette->addItem(QString(QLatin1Char(ch)));
    // Rows of 20 pixels give 300 / 20 = 15 visible items. The inner limit prevents a division by
    // zero or by a negative hint, the outer one keeps at least one row. It needs the items in
    // place, since it measures row 0.
    m_wndPalette->setMaxVisibleItems(
        std::max(1, kPaletteListHeight / std::max(1, m_wndPalette->view()->sizeHintForRow(0))));
    addWidget(m_wndPalette);
    // Whatever follows the palette's place in the table comes after it.
    if (place < table.size())
        ToolBars::AddButtons(this, table.subspan(place + 1), m_actions);
    AddCloseButton();
}

void CCharToolBar::AddStyleList() {
    m_wndStyle = new CNamedComboBox(QStringLiteral("Style"), this);
    m_wndStyle->setObjectName(QStringLiteral("toolStyle"));
    auto* label = new QLabel(QStringLiteral("Style"), this); // for assistive technology only
    label->setObjectName(QStringLiteral("toolStyleLabel"));
    label->setBuddy(m_wndStyle);
    label->hide();
    m_wndStyle->setEditable(false);
    m_wndStyle->setWhatsThis(QStringLiteral(
        "The style of the line and rectangle tools and of the drawing commands on a selection: +-| boxes and - | "
        "\\ / lines, rounded corners, # all round, = with |, the palette's character, or a box filled with the "
        "palette's character."));
    for (const ShapeStyles::SStyle& style : ShapeStyles::kStyles)
        m_wndStyle->addItem(QString::fromLatin1(style.name));
    // Set after the items exist and before the signal is connected, so restoring the saved choice
    // does not write it back.
    m_wndStyle->setCurrentIndex(Settings::ToolStyle(m_wndStyle->count()));
    // Narrow on the toolbar, which shares its row with the main toolbar; the open list is as wide
    // as its longest style.
    m_wndStyle->setFixedWidth(kStyleWidth);
    m_wndStyle->view()->setMinimumWidth(m_wndStyle->view()->sizeHintForColumn(0) + kStyleWidth);
    // Qt reports -1 when nothing is selected, and that is not stored.
    connect(m_wndStyle, &QComboBox::currentIndexChanged, this, [](int index) {
        if (index >= 0)
            Settings::SetToolStyle(index);
    });
    addWidget(m_wndStyle);
    addSeparator();
}

void CCharToolBar::AddCloseButton() {
    // A floating toolbar's small window has no close box of its own: the toolbar brings one.
    m_pCloseAction = addAction(style()->standardIcon(QStyle::SP_TitleBarCloseButton), QStringLiteral("Close"));
    m_pCloseAction->setObjectName(QStringLiteral("closeCharacterToolBar"));
    m_pCloseAction->setVisible(false);
    if (QWidget* button = widgetForAction(m_pCloseAction))
        button->setAccessibleName(QStringLiteral("Close"));
    connect(m_pCloseAction, &QAction::triggered, this, [this] { OnClose(); });
    // topLevelChanged carries true when the toolbar starts to float and false when it docks, which
    // shows and hides the button directly.
    connect(this, &QToolBar::topLevelChanged, m_pCloseAction, &QAction::setVisible);
    // Nothing offers to show the toolbar again.
    toggleViewAction()->setVisible(false);
}

void CCharToolBar::OnClose() {
    m_bClosed = true;
    hide();
}

// After closing, a request to show becomes a request to hide. The show() and hide() calls come
// through here too.
void CCharToolBar::setVisible(bool visible) { QToolBar::setVisible(visible && !m_bClosed); }

void CCharToolBar::SetPaletteSel(int nIndex) { m_wndPalette->setCurrentIndex(nIndex); }

// When the character is not in the palette, the selection stays as it was.
bool CCharToolBar::SelectCharacter(char ch) {
    const auto& order = CharacterOrders::kPalette;
    const auto found = std::find(order.begin(), order.end(), ch);
    if (found == order.end())
        return false;
    SetPaletteSel(static_cast<int>(found - order.begin()));
    return true;
}

// Without a palette or a selected item, the first palette character is the answer, so callers get
// a character in either case.
char CCharToolBar::CurrentCharacter() const {
    const QString text = m_wndPalette ? m_wndPalette->currentText() : QString();
    return text.isEmpty() ? CharacterOrders::kPalette.front() : text.at(0).toLatin1();
}
