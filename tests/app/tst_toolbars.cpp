/*
 * Drives a real main window through Qt Test to pin down its two toolbars, the character palette,
 * the window titles and the placing of drawing windows. Each private slot is one test, and a slot
 * ending in _data supplies the rows for its namesake. The tests reach the window through Frame(),
 * which reads the fixture that init builds and cleanup destroys, so windows opened in one test are
 * gone in the next. Commands go in through OnCommand or an action's trigger; UpdateCommandStates
 * has to run before checks of states that follow the active window.
 */
#include "AppFixture.h"
#include "MessageRecorder.h"

#include "app/CharToolBar.h"
#include "core/CharacterOrders.h"
#include "framework/CommandIds.h"
#include "framework/Skin.h"
#include "view/ZorvaneView.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAction>
#include <QComboBox>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

namespace {

// Lists a bar's accessible names in order, with "|" for a separator. Hidden actions are left out,
// so the close button of a docked character toolbar does not appear in the result.
QStringList ButtonNames(QToolBar* bar) {
    QStringList names;
    for (QAction* action : bar->actions()) {
        if (!action->isVisible())
            continue;
        // Tested before the widget lookup because Qt gives a separator a widget too, which would
        // otherwise add its own name to the list.
        if (action->isSeparator())
            names.append(QStringLiteral("|"));
        else if (QWidget* w = bar->widgetForAction(action))
            names.append(w->accessibleName());
    }
    return names;
}

// The character toolbar's close button: its last button, shown only while the toolbar floats.
QWidget* CloseButton(QToolBar* bar) {
    // Visibility is not checked, so the button is found while the toolbar is docked and the button
    // is still hidden.
    for (QAction* action : bar->actions())
        if (QWidget* button = bar->widgetForAction(action); button && button->accessibleName() == "Close")
            return button;
    return nullptr;
}

// Drags a toolbar by its gripper down and away from the main window's docks, as a user lets it
// float. The events go to the toolbar itself, as they do while it holds the mouse.
void DragOutOfTheDock(QToolBar* bar) {
    const QPoint start = bar->mapToGlobal(QPoint(8, bar->height() / 2)); // inside the gripper
    // Takes global points and converts them for each event: the bar may move during the drag, so a
    // local position worked out once would go stale.
    const auto send = [bar](QEvent::Type type, const QPoint& global, Qt::MouseButtons buttons) {
        QMouseEvent event(type, bar->mapFromGlobal(global), global, Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(bar, &event);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    // Ten steps lead from (10, 20) to (100, 200) off the start. The release then comes at the last
    // step's point and adds no further movement.
    for (int step = 1; step <= 10; ++step)
        send(QEvent::MouseMove, start + QPoint(step * 10, step * 20), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, start + QPoint(100, 200), Qt::NoButton);
}

} // namespace

class TestToolBars : public QObject {
    Q_OBJECT
private:
    // Holds the whole application under test; null between cleanup and the next init, so Frame()
    // and NewDrawing() may be called only inside a test.
    std::unique_ptr<ZorvaneTest::CAppFixture> m_fixture;
    CMainFrame* Frame() const { return m_fixture->Frame(); }
    CZorvaneDoc* NewDrawing(int width = 64, int height = 48) const { return m_fixture->NewDrawing(width, height); }
    // Returns null when the command's action is not on the given bar, so the caller must pick the
    // right one of the two.
    QWidget* Button(QToolBar* bar, int id) const { return bar->widgetForAction(Frame()->GetAction(id)); }

private slots:
private slots:
    // The palette's open list is about 300 pixels tall, whatever the skin, and scrolls to the rest.
    void paletteListIsAboutThreeHundredPixelsTall_data() {
        QTest::addColumn<QString>("skin");
        for (const char* skin : {"Corona", "Futuralll"})
            QTest::newRow(skin) << QString::fromLatin1(skin);
    }
    void paletteListIsAboutThreeHundredPixelsTall() {
        QFETCH(QString, skin);
        // The skin is loaded before the window is shown and the list opened, so the height is
        // measured with the row's skin in force.
        QVERIFY(Skin::LoadSkin(skin));
        Frame()->show();
        QComboBox* palette = Frame()->m_wndCharBar->m_wndPalette;
        palette->showPopup();
        // The view is only the list itself; its window is the popup around it, whose height is
        // what the user sees.
        QWidget* popup = palette->view()->window();
        QTRY_VERIFY(popup->isVisible());
        // Both values are read while the list is open, and the popup is hidden before they are
        // checked: a failing check returns from the test at once and would leave the popup open.
        const int height = popup->height();
        const int scrollMax = palette->view()->verticalScrollBar()->maximum();
        palette->hidePopup();
        QVERIFY2(height >= 250 && height <= 350, qPrintable(QString::number(height)));
        // A scroll range above zero proves that the list has more entries than fit, so the height
        // is a real limit and not just the size of the contents.
        QVERIFY(scrollMax > 0);
    }

    // Qt Test calls this before each test and before each data row, so every row starts with a new
    // main window.
    void init() { m_fixture = std::make_unique<ZorvaneTest::CAppFixture>(); }
    // Destroys the old fixture here, since the assignment in init would otherwise build the new
    // one while the old one still lived.
    void cleanup() { m_fixture.reset(); }

    void toolbarsInOneRowAtTheTop() {
        QToolBar* main = Frame()->m_wndToolBar;
        CCharToolBar* chars = Frame()->m_wndCharBar;
        QCOMPARE(ButtonNames(main), (QStringList{"New", "Open", "Save", "|", "Export as text", "|", "Help"}));
        QCOMPARE(ButtonNames(chars), (QStringList{"Pen", "|", "Eraser", "|", "Select", "|", "Line", "|", "Rectangle",
                                                  "|", "Fill", "|", "Style", "|", "Palette"}));
        QCOMPARE(Frame()->toolBarArea(main), Qt::TopToolBarArea);
        QCOMPARE(Frame()->toolBarArea(chars), Qt::TopToolBarArea);
        // A break before the character toolbar would put it on a row of its own; the equal tops
        // below check the same thing on the laid-out result.
        QVERIFY(!Frame()->toolBarBreak(chars));
        QCOMPARE(main->geometry().top(), chars->geometry().top());
        QVERIFY(main->geometry().right() < chars->geometry().left());
        // The cast gives both list entries one type, without which the braced list could not be
        // deduced.
        for (QToolBar* bar : {main, static_cast<QToolBar*>(chars)}) {
            QVERIFY(bar->isMovable());
            QVERIFY(bar->isFloatable());
            QCOMPARE(bar->allowedAreas(), Qt::AllToolBarAreas);
            QCOMPARE(bar->iconSize(), QSize(16, 15));
        }
        // The search comes first because QMainWindow::statusBar() creates a status bar when there
        // is none, so asking it directly would change what is being tested.
        QVERIFY(Frame()->findChildren<QStatusBar*>().isEmpty() || !Frame()->statusBar()->isVisible());
    }

    // Every button has a picture, full size and sharp at each screen scale: the drawn part spans the
    // picture's extent scaled, each picture pixel is found at its place scaled (give or take the one
    // pixel that whole-pixel blocks move), and no colour appears that the picture lacks (no blur).
    void toolbarPicturesAtScreenScales_data() {
        QTest::addColumn<double>("scale");
        for (const double scale : {1.0, 1.25, 1.5, 2.0, 3.0})
            QTest::newRow(qPrintable(QString::number(scale))) << scale;
    }
    void toolbarPicturesAtScreenScales() {
        QFETCH(double, scale);
        // Gives the smallest rectangle around all pixels that are not fully transparent, by
        // uniting one-pixel rectangles; a wholly transparent image gives a null rectangle.
        const auto drawnPart = [](const QImage& image) {
            QRect part;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qAlpha(image.pixel(x, y)) != 0)
                        part |= QRect(x, y, 1, 1);
            return part;
        };
        for (int id : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_EXPORT_TEXT, ID_HELP_BUTTON, ID_PEN, ID_ERASER,
                       ID_SELECT, ID_LINE, ID_RECTANGLE, ID_FILL}) {
            const QIcon icon = Frame()->GetAction(id)->icon();
            QVERIFY(!icon.isNull());
            // The picture at scale 1 is the reference for the rest. Both images are converted to
            // the same format so that their pixel values can be compared directly.
            const QImage picture = icon.pixmap(QSize(16, 15), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
            const QImage scaled = icon.pixmap(QSize(16, 15), scale).toImage().convertToFormat(QImage::Format_ARGB32);
            // At scale 1.25 the size is 20 by 19, as 15 * 1.25 = 18.75 rounds up.
            QCOMPARE(scaled.size(), QSize(qRound(16 * scale), qRound(15 * scale)));
            // The factors come from the rounded size, not from the scale: at 1.25 the vertical one
            // is 19 / 15, about 1.267, so that positions still reach the last row.
            const double fx = scaled.width() / 16.0;
            const double fy = scaled.height() / 15.0;
            const QRect part = drawnPart(picture);
            // QRect's right and bottom are the last pixels inside, so 1 is added to get the outer
            // edge before scaling and taken off afterwards. At 1.5, columns 2 to 13 become 3 to
            // 20.
            const QRect expected(QPoint(qRound(part.left() * fx), qRound(part.top() * fy)),
                                 QPoint(qRound((part.right() + 1) * fx) - 1, qRound((part.bottom() + 1) * fy) - 1));
            const QRect drawn = drawnPart(scaled);
            QVERIFY2(qAbs(drawn.left() - expected.left()) <= 1 && qAbs(drawn.right() - expected.right()) <= 1 &&
                         qAbs(drawn.top() - expected.top()) <= 1 && qAbs(drawn.bottom() - expected.bottom()) <= 1,
                     qPrintable(QStringLiteral("drawn %1,%2 %3x%4")
                                    .arg(drawn.x())
                                    .arg(drawn.y())
                                    .arg(drawn.width())
                                    .arg(drawn.height())));
            // Filled from the whole picture, transparent pixels included, before the last loop
            // uses it to look for blended colours.
            QSet<QRgb> colours;
            for (int y = 0; y < 15; ++y)
                for (int x = 0; x < 16; ++x) {
                    colours.insert(picture.pixel(x, y));
                    // Aims at the middle of the block that the picture pixel turns into: at 1.25,
                    // column 3 gives 3.5 * 1.25 = 4.375, so column 4.
                    const int cx = int((x + 0.5) * fx);
                    const int cy = int((y + 0.5) * fy);
                    bool found = false;
                    // Searches the pixel and its eight neighbours, stopping at the first match;
                    // valid() keeps the search inside the image at its edges.
                    for (int dy = -1; dy <= 1 && !found; ++dy)
                        for (int dx = -1; dx <= 1 && !found; ++dx)
                            found =
                                scaled.valid(cx + dx, cy + dy) && scaled.pixel(cx + dx, cy + dy) == picture.pixel(x, y);
                    QVERIFY2(found, qPrintable(QStringLiteral("picture pixel %1,%2").arg(x).arg(y)));
                }
            // Runs the other way round, over each scaled pixel, because the search above would not
            // notice extra blended pixels beside the right ones.
            for (int y = 0; y < scaled.height(); ++y)
                for (int x = 0; x < scaled.width(); ++x)
                    QVERIFY2(colours.contains(scaled.pixel(x, y)),
                             qPrintable(QStringLiteral("blended at %1,%2").arg(x).arg(y)));
        }
    }

    void paletteHoldsTheCharactersInOrder() {
        QComboBox* palette = Frame()->m_wndCharBar->m_wndPalette;
        QCOMPARE(palette->width(), 40);
        QCOMPARE(palette->count(), 94);
        QString items;
        for (int i = 0; i < palette->count(); ++i)
            items += palette->itemText(i);
        // Joining the entries checks their order and their text in one comparison.
        QCOMPARE(items, QString::fromLatin1(CharacterOrders::kPalette.data(), 94));
        QCOMPARE(palette->currentText(), QStringLiteral("a"));
        QVERIFY(!palette->isEditable());
        QVERIFY(palette->isEnabled());
        // 93 is the last index of the 94 entries. Choosing it must reach the shared services at
        // once, before any update of the command states.
        Frame()->m_wndCharBar->SetPaletteSel(93);
        QCOMPARE(m_fixture->Services().character(), ',');
        Frame()->UpdateCommandStates();
        // No drawing is open here, so unlike the pen and eraser buttons the palette stays enabled
        // without a document.
        QVERIFY(palette->isEnabled());
    }

    // New, Open, Save and Help show their tooltips; Export, pen and eraser show none.
    void tooltips_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("main");
        QTest::addColumn<QString>("tip");
        // The ids are cast because Qt Test wants the streamed type to match the column's type
        // exactly. An empty tip in a row stands for no tooltip.
        QTest::newRow("New") << int(ID_FILE_NEW) << true << "New";
        QTest::newRow("Open") << int(ID_FILE_OPEN) << true << "Open";
        QTest::newRow("Save") << int(ID_FILE_SAVE) << true << "Save";
        QTest::newRow("Help") << int(ID_HELP_BUTTON) << true << "HELP";
        QTest::newRow("Export") << int(ID_EXPORT_TEXT) << true << "";
        QTest::newRow("Pen") << int(ID_PEN) << false << "";
        QTest::newRow("Eraser") << int(ID_ERASER) << false << "";
    }
    void tooltips() {
        QFETCH(int, id);
        QFETCH(bool, main);
        QFETCH(QString, tip);
        QWidget* button = Button(main ? Frame()->m_wndToolBar : Frame()->m_wndCharBar, id);
        QVERIFY(button);
        // Holds for the buttons without a tooltip as well: they must still have a name for
        // assistive technology.
        QVERIFY(!button->accessibleName().isEmpty());
        // Qt hides a tooltip after a short delay, so the test waits until one left from before is
        // gone; otherwise the check for no tooltip could see the old one.
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());
        const QPoint at = button->rect().center();
        // Sending the help event directly asks for the tooltip without moving the mouse or waiting
        // for the hover delay.
        QHelpEvent event(QEvent::ToolTip, at, button->mapToGlobal(at));
        QApplication::sendEvent(button, &event);
        if (tip.isEmpty()) {
            QVERIFY(!QToolTip::isVisible());
        } else {
            QTRY_VERIFY(QToolTip::isVisible());
            QCOMPARE(QToolTip::text(), tip);
        }
        QToolTip::hideText();
    }

    // "&Toolbar" hides and shows the main toolbar only.
    void toolbarCommandTogglesTheMainToolBar() {
        QVERIFY(Frame()->OnCommand(ID_VIEW_TOOLBAR));
        QVERIFY(!Frame()->m_wndToolBar->isVisible());
        QVERIFY(Frame()->m_wndCharBar->isVisible());
        QVERIFY(!Frame()->GetAction(ID_VIEW_TOOLBAR)->isChecked());
        QVERIFY(Frame()->OnCommand(ID_VIEW_TOOLBAR));
        QVERIFY(Frame()->m_wndToolBar->isVisible());
        QVERIFY(Frame()->GetAction(ID_VIEW_TOOLBAR)->isChecked());
        // "&Status Bar" has nothing to show: enabled, and no check box that never checks.
        Frame()->UpdateCommandStates();
        QAction* statusBar = Frame()->GetAction(ID_VIEW_STATUS_BAR);
        QVERIFY(statusBar->isEnabled());
        QVERIFY(!statusBar->isCheckable());
        // Triggering the action must leave it unchecked and must not bring a status bar into
        // being.
        statusBar->trigger();
        QVERIFY(!statusBar->isChecked());
        QVERIFY(Frame()->findChildren<QStatusBar*>().isEmpty() || !Frame()->statusBar()->isVisible());
    }

    // Floating, the character toolbar has a close button; closed, it stays hidden for the rest of
    // the run whatever the menus do. Docked, it has none.
    void floatingCharacterToolBarCloses() {
        CCharToolBar* chars = Frame()->m_wndCharBar;
        // Fetched once while docked; the same button must then become visible when the bar floats.
        QWidget* close = CloseButton(chars);
        QVERIFY(close);
        QVERIFY(!close->isVisible());
        DragOutOfTheDock(chars);
        QTRY_VERIFY(chars->isFloating());
        QVERIFY(close->isVisible());
        QCOMPARE(close->accessibleName(), QStringLiteral("Close"));
        QTest::mouseClick(close, Qt::LeftButton);
        QVERIFY(!chars->isVisible());

        QVERIFY(NewDrawing());
        // Two triggers hide the main toolbar and show it again, so it ends visible, while the
        // closed character toolbar must stay hidden after each.
        for (int i = 0; i < 2; ++i) {
            Frame()->GetAction(ID_VIEW_TOOLBAR)->trigger();
            QVERIFY(!chars->isVisible());
        }
        QVERIFY(Frame()->m_wndToolBar->isVisible());
        // The main window's own list of toolbars does not offer it either.
        std::unique_ptr<QMenu> toolbars(Frame()->createPopupMenu());
        // The caller owns the menu, hence the unique_ptr, and Qt may return null when there is
        // nothing to list. The toolbar's entry may be missing or merely hidden.
        if (toolbars)
            for (QAction* action : toolbars->actions())
                QVERIFY(!action->isVisible() || action != chars->toggleViewAction());
        // Tries the two direct ways round the menus, the toggle action and show(); neither may
        // bring the bar back.
        chars->toggleViewAction()->trigger();
        chars->show();
        QVERIFY(!chars->isVisible());
        // The pen keeps the character last chosen.
        QCOMPARE(chars->CurrentCharacter(), 'a');
    }

    // Button states with zero, one and two document windows.
    void buttonStates() {
        // Refreshes the command states before each reading, and looks for the pen and eraser on
        // the character toolbar and for other ids on the main one.
        const auto enabled = [this](int id) {
            Frame()->UpdateCommandStates();
            return Button(id == ID_PEN || id == ID_ERASER ? Frame()->m_wndCharBar : Frame()->m_wndToolBar, id)
                ->isEnabled();
        };
        for (int id : {ID_FILE_NEW, ID_FILE_OPEN, ID_EXPORT_TEXT})
            QVERIFY2(enabled(id), qPrintable(QString::number(id)));
        for (int id : {ID_FILE_SAVE, ID_HELP_BUTTON, ID_PEN, ID_ERASER})
            QVERIFY2(!enabled(id), qPrintable(QString::number(id)));

        CZorvaneDoc* doc = NewDrawing();
        QVERIFY(doc);
        for (int id : {ID_FILE_NEW, ID_FILE_OPEN, ID_EXPORT_TEXT, ID_PEN, ID_ERASER})
            QVERIFY2(enabled(id), qPrintable(QString::number(id)));
        // A new window starts with no tool chosen; after that, choosing either tool unchecks the
        // other.
        QVERIFY(!Frame()->GetAction(ID_PEN)->isChecked());
        QVERIFY(!Frame()->GetAction(ID_ERASER)->isChecked());
        QVERIFY(Frame()->OnCommand(ID_PEN));
        QVERIFY(Frame()->GetAction(ID_PEN)->isChecked());
        QVERIFY(!Frame()->GetAction(ID_ERASER)->isChecked());
        QVERIFY(Frame()->OnCommand(ID_ERASER));
        QVERIFY(!Frame()->GetAction(ID_PEN)->isChecked());
        QVERIFY(Frame()->GetAction(ID_ERASER)->isChecked());

        // A second window on the same document has its own tool; the buttons show the active one's.
        QVERIFY(Frame()->OnCommand(ID_WINDOW_NEW));
        QCOMPARE(Frame()->GetFrames().size(), 2);
        QCOMPARE(Frame()->GetActiveFrame(), Frame()->GetFrames().at(1));
        Frame()->UpdateCommandStates();
        // The first window still has the eraser, but the new active one has no tool, so neither
        // button is checked until the first is activated again.
        QVERIFY(!Frame()->GetAction(ID_PEN)->isChecked());
        QVERIFY(!Frame()->GetAction(ID_ERASER)->isChecked());
        Frame()->MdiArea()->setActiveSubWindow(Frame()->GetFrames().at(0));
        Frame()->UpdateCommandStates();
        QVERIFY(Frame()->GetAction(ID_ERASER)->isChecked());

        for (CChildFrame* frame : Frame()->GetFrames())
            frame->CloseWithoutAsking();
        // Closing may finish only in the event loop, so the test waits for the list to empty
        // before checking the states without documents.
        QTRY_VERIFY(Frame()->GetFrames().isEmpty());
        QVERIFY(!enabled(ID_PEN));
        QVERIFY(!enabled(ID_FILE_SAVE));
        QVERIFY(enabled(ID_EXPORT_TEXT));
    }

    // Titles with zero, one and two windows, and with a maximised window.
    void titles() {
        QCOMPARE(Frame()->windowTitle(), QStringLiteral("Zorvane v3.0"));
        QVERIFY(NewDrawing());
        CChildFrame* first = Frame()->GetActiveFrame();
        QCOMPARE(first->windowTitle(), QStringLiteral("Zorvane1"));
        QCOMPARE(Frame()->windowTitle(), QStringLiteral("Zorvane v3.0 - Zorvane1"));

        // The suffixes ":1" and ":2" appear only once a document has two windows, so the first
        // window's title changes as well.
        QVERIFY(Frame()->OnCommand(ID_WINDOW_NEW));
        CChildFrame* second = Frame()->GetActiveFrame();
        QVERIFY(second != first);
        QCOMPARE(first->windowTitle(), QStringLiteral("Zorvane1:1"));
        QCOMPARE(second->windowTitle(), QStringLiteral("Zorvane1:2"));
        QCOMPARE(Frame()->windowTitle(), QStringLiteral("Zorvane v3.0 - Zorvane1:2"));
        Frame()->MdiArea()->setActiveSubWindow(first);
        QCOMPARE(Frame()->windowTitle(), QStringLiteral("Zorvane v3.0 - Zorvane1:1"));

        // Closing one window leaves the other with the plain title.
        first->CloseWithoutAsking();
        QTRY_COMPARE(Frame()->GetFrames().size(), 1);
        QTRY_COMPARE(second->windowTitle(), QStringLiteral("Zorvane1"));
        QCOMPARE(Frame()->windowTitle(), QStringLiteral("Zorvane v3.0 - Zorvane1"));

        // A second drawing takes the next number.
        QVERIFY(NewDrawing());
        QCOMPARE(Frame()->windowTitle(), QStringLiteral("Zorvane v3.0 - Zorvane2"));

        // Maximised, the frame adds no " - title"; the MDI area shows the window's name in brackets,
        // once, whichever window is active.
        Frame()->GetActiveFrame()->showMaximized();
        QTRY_VERIFY(Frame()->GetActiveFrame()->isMaximized());
        QCOMPARE(Frame()->windowTitle(), QStringLiteral("Zorvane v3.0 - [Zorvane2]"));
        // The maximised state passes to the window being activated, so the brackets stay and only
        // the name inside them changes.
        Frame()->MdiArea()->setActiveSubWindow(second);
        QTRY_COMPARE(Frame()->windowTitle(), QStringLiteral("Zorvane v3.0 - [Zorvane1]"));
        // With two windows open, the next one after the second is the maximised drawing from
        // before.
        Frame()->MdiArea()->activateNextSubWindow();
        QTRY_COMPARE(Frame()->windowTitle(), QStringLiteral("Zorvane v3.0 - [Zorvane2]"));
        Frame()->GetActiveFrame()->showNormal();
        QTRY_VERIFY(!Frame()->GetActiveFrame()->isMaximized());
        QCOMPARE(Frame()->windowTitle(), QStringLiteral("Zorvane v3.0 - Zorvane2"));

        for (CChildFrame* frame : Frame()->GetFrames())
            frame->CloseWithoutAsking();
        QTRY_VERIFY(Frame()->GetFrames().isEmpty());
        QCOMPARE(Frame()->windowTitle(), QStringLiteral("Zorvane v3.0"));
    }

    // A canvas larger than the main window stays reachable: its window fits the area, caption and
    // all, and the canvas scrolls inside it.
    void largeCanvasScrolls() {
        Frame()->resize(400, 300);
        QVERIFY(NewDrawing(3000, 3000));
        CChildFrame* window = Frame()->GetActiveFrame();
        // A subwindow's geometry includes its caption and border and is relative to the viewport,
        // so this covers the whole window.
        QVERIFY(Frame()->MdiArea()->viewport()->rect().contains(window->geometry()));
        const auto* scroller = qobject_cast<QAbstractScrollArea*>(window->widget());
        QVERIFY(scroller);
        // The range is the canvas size less the visible part: with a 400 by 300 main window at
        // least 2600 of 3000 pixels are out of sight, well above the limit. The wait lets the
        // layout settle.
        QTRY_VERIFY(scroller->horizontalScrollBar()->maximum() > 2000);
        QVERIFY(scroller->verticalScrollBar()->maximum() > 2000);
    }

    // A new window stands at the area's top-left corner, its frame 30 and 50 pixels larger than the
    // canvas.
    void newWindowIsPlacedAroundItsCanvas() {
        QVERIFY(NewDrawing(200, 48));
        QCOMPARE(Frame()->GetActiveFrame()->pos(), QPoint(0, 0));
        // 200 + 30 = 230 and 48 + 50 = 98.
        QCOMPARE(Frame()->GetActiveFrame()->size(), QSize(230, 98));
    }
};

// The test class is defined in a .cpp with Q_OBJECT, so its moc output has to be included below,
// after the class.
ZORVANE_TEST_MAIN(TestToolBars)
#include "tst_toolbars.moc"
