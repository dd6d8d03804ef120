/*
 * Checks the skins by what reaches the screen: palette colours, repaints, and how far menu items,
 * check boxes and scroll bar handles stand out in brightness. Most tests switch the skin by name
 * with Skin::LoadSkin or by triggering its command, then grab a widget into an image and measure
 * it with Luma, Ink and Background. The last two tests are about the skin files themselves, what
 * Parse turns down and whether the built-in ones pass. The skin in force is shared by the whole
 * program, so a widget is built or grabbed only after the switch.
 */
#include "AppFixture.h"
#include "framework/CommandIds.h"
#include "framework/Skin.h"
#include "view/ZorvaneView.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QHash>
#include <QMenu>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyleOptionSlider>

#include <algorithm>
#include <cstdlib>

namespace {

// The weights add up to 1000, so the result runs from 0 for black to 255 for white. Corona's
// window colour #efe6d8 gives 231095 / 1000, which is 231.
int Luma(QRgb c) { return (qRed(c) * 299 + qGreen(c) * 587 + qBlue(c) * 114) / 1000; }

// How far the pixels of an area stand out from a background colour: the largest difference in
// brightness.
int Ink(const QImage& image, const QRect& area, QRgb background) {
    // The difference is absolute, so lighter and darker marks count alike. An area outside the
    // image has no pixels to visit and gives 0.
    int most = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            most = std::max(most, std::abs(Luma(image.pixel(x, y)) - Luma(background)));
    return most;
}

// The most common colour of an area.
QRgb Background(const QImage& image, const QRect& area) {
    // Text and borders cover fewer pixels than the plain ground, which is why counting finds the
    // ground. With a tie either colour may win, as QHash has no fixed order.
    QHash<QRgb, int> counts;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb best = 0;
    // Starting below zero lets the first colour win at once; an empty area has none and returns 0.
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            best = it.key();
            most = it.value();
        }
    return best;
}

// Counts the paint events a widget receives.
class CPaintCounter : public QObject {
public:
    // The widget does not own the counter. Qt drops the filter when the counter is destroyed, so
    // one on the stack is fine.
    explicit CPaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int m_nPaints = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++m_nPaints;
        // The base class returns false, so the paint event still reaches the widget and is only
        // counted on the way.
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// Each data row gets its own program through init and cleanup, so a skin chosen in one row is
// followed by a new start before the next.
class TestSkin : public QObject {
    Q_OBJECT
    std::unique_ptr<ZorvaneTest::CAppFixture> m_fixture;

private slots:
    void init() { m_fixture = std::make_unique<ZorvaneTest::CAppFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void coronaAtEveryStart() {
        QCOMPARE(Skin::Current().name, QStringLiteral("Corona"));
        // The palette is checked beside the name, because the name alone would not show that the
        // colours were applied.
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(QStringLiteral("#efe6d8")));
    }

    void eachSkinLoadsAndReachesNewDialogs_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("window");
        QTest::newRow("Devior") << "Devior"
                                << "#d9dee5";
        QTest::newRow("Futuralll") << "Futuralll"
                                   << "#2a2e35";
        // Names are matched without regard to case when loading, but QCOMPARE does regard it: the
        // current name is expected back as it was asked for, KROMO.
        QTest::newRow("Kromo, any case") << "KROMO"
                                         << "#e2e2e2";
        QTest::newRow("Corona again") << "Corona"
                                      << "#efe6d8";
    }
    void eachSkinLoadsAndReachesNewDialogs() {
        QFETCH(QString, name);
        QFETCH(QString, window);
        QVERIFY(Skin::LoadSkin(name));
        QCOMPARE(Skin::Current().name, name);
        // Built after the switch, so its palette shows what a new dialog takes from the
        // application.
        QDialog dialog;
        QCOMPARE(dialog.palette().color(QPalette::Window), QColor(window));
        // Disabled text stands apart from enabled text.
        QVERIFY(dialog.palette().color(QPalette::Disabled, QPalette::WindowText) !=
                dialog.palette().color(QPalette::Active, QPalette::WindowText));
    }

    void viewMarginFollowsTheSkinAndTheCanvasStaysWhite_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("window");
        QTest::newRow("Devior") << int(ID_SKIN_DEVIOR) << "#d9dee5";
        QTest::newRow("Futuralll") << int(ID_SKIN_FUTURALLL) << "#2a2e35";
        QTest::newRow("Kromo") << int(ID_SKIN_KROMO) << "#e2e2e2";
        QTest::newRow("Corona") << int(ID_SKIN_CORONA) << "#efe6d8";
    }
    // The margin around the canvas takes the skin's window colour, as the frames do; the canvas is
    // white in every skin. Every skin command repaints the view, Devior too, so the margin shown
    // is never the old skin's.
    void viewMarginFollowsTheSkinAndTheCanvasStaysWhite() {
        QFETCH(int, id);
        QFETCH(QString, window);
        QVERIFY(m_fixture->NewDrawing(64, 48));
        CMainFrame* frame = m_fixture->Frame();
        CZorvaneView* view = frame->GetActiveFrame()->GetView();
        QVERIFY(QTest::qWaitForWindowExposed(view));
        // Lets pending paints finish before the counter is attached, so that only paints after the
        // command count.
        QCoreApplication::processEvents();
        CPaintCounter paints(view);

        // QAction::trigger does nothing on a disabled action, so the command states are brought up
        // to date first.
        frame->UpdateCommandStates();
        frame->GetAction(id)->trigger();
        QTRY_VERIFY(paints.m_nPaints > 0);
        const QImage shown = view->grab().toImage();
        const QRect canvas = view->CanvasRect();
        // Halfway between the view's corner and the canvas's, so inside the margin at the top
        // left; the next check does the same 5 pixels past the bottom right.
        QCOMPARE(QColor(shown.pixel(canvas.left() / 2, canvas.top() / 2)), QColor(window));
        QCOMPARE(QColor(shown.pixel(canvas.right() + 5, canvas.bottom() + 5)), QColor(window));
        QCOMPARE(QColor(shown.pixel(canvas.left() + 3, canvas.top() + 3)), QColor(Qt::white));
        // QRect's right and bottom are the last pixels inside, so this is the canvas's own corner:
        // the margin must not begin a pixel early.
        QCOMPARE(QColor(shown.pixel(canvas.right(), canvas.bottom())), QColor(Qt::white));
    }

    // One row for each skin, shared by the tests below. QTest does not run slots whose names end
    // in _data as tests.
    void skinRows_data() {
        QTest::addColumn<QString>("name");
        for (const char* name : {"Corona", "Devior", "Futuralll", "Kromo"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    // A disabled menu item is drawn fainter than an enabled one, not brighter nor embossed, and
    // still readable.
    void disabledMenuItemsLookDisabled_data() { skinRows_data(); }
    void disabledMenuItemsLookDisabled() {
        QFETCH(QString, name);
        QVERIFY(Skin::LoadSkin(name));
        QMenu menu;
        // Both items carry the same text, so a difference in ink comes from the enabled state and
        // not from the letters.
        QAction* enabled = menu.addAction(QStringLiteral("Save As..."));
        QAction* disabled = menu.addAction(QStringLiteral("Save As..."));
        disabled->setEnabled(false);
        menu.popup({0, 0});
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        const QImage shot = menu.grab().toImage();
        const QRect on = menu.actionGeometry(enabled);
        const QRect off = menu.actionGeometry(disabled);
        // Each item is measured against the ground of its own row, in case the two are painted
        // differently.
        const int enabledInk = Ink(shot, on, Background(shot, on));
        const int disabledInk = Ink(shot, off, Background(shot, off));
        // Keeps the disabled ink between a quarter and seven tenths of the enabled ink, in whole
        // numbers. With 200 for the enabled item, 50 to 140 passes.
        QVERIFY2(disabledInk * 10 <= enabledInk * 7 && disabledInk * 4 >= enabledInk,
                 qPrintable(QStringLiteral("enabled %1, disabled %2").arg(enabledInk).arg(disabledInk)));
    }

    // An unchecked check box shows its box against the dialog, in menus and in dialogs.
    void uncheckedBoxesAreVisible_data() { skinRows_data(); }
    void uncheckedBoxesAreVisible() {
        QFETCH(QString, name);
        QVERIFY(Skin::LoadSkin(name));
        QDialog dialog;
        auto* box = new QCheckBox(QStringLiteral("Show grid"), &dialog);
        dialog.resize(200, 60);
        box->move(10, 10);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Filled from the check box only to ask the style where it puts the indicator; the
        // rectangle is in the box's own coordinates, the same as the grab's.
        QStyleOptionButton option;
        option.initFrom(box);
        const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        const QImage shot = box->grab().toImage();
        // Compared with the dialog's colour rather than the commonest one in the area, since the
        // inside of the indicator may be that commonest colour.
        const int ink = Ink(shot, indicator, dialog.palette().color(QPalette::Window).rgb());
        QVERIFY2(ink >= 48, qPrintable(QString::number(ink)));

        // A menu item's box, in the column left of its text.
        QMenu menu;
        QAction* item = menu.addAction(QStringLiteral("Toolbar"));
        item->setCheckable(true);
        item->setChecked(false);
        menu.popup({0, 0});
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        const QImage menuShot = menu.grab().toImage();
        const QRect row = menu.actionGeometry(item);
        // Only 22 pixels wide, to keep the item's text out of the measurement; the ground is taken
        // from the whole row.
        const QRect column(row.left(), row.top(), 22, row.height());
        const int menuInk = Ink(menuShot, column, Background(menuShot, row));
        QVERIFY2(menuInk >= 48, qPrintable(QString::number(menuInk)));
    }

    // A scroll bar's handle is clearly darker than its track and has a border darker still, in
    // every skin: the document window's own bars, the skin chosen from the Skin menu.
    void scrollBarHandleStandsOutFromItsTrack_data() {
        QTest::addColumn<int>("id");
        QTest::newRow("Corona") << int(ID_SKIN_CORONA);
        QTest::newRow("Devior") << int(ID_SKIN_DEVIOR);
        QTest::newRow("Futuralll") << int(ID_SKIN_FUTURALLL);
        QTest::newRow("Kromo") << int(ID_SKIN_KROMO);
    }
    void scrollBarHandleStandsOutFromItsTrack() {
        QFETCH(int, id);
        QVERIFY(m_fixture->NewShownDrawing(3000, 3000));
        CMainFrame* frame = m_fixture->Frame();
        frame->UpdateCommandStates();
        frame->GetAction(id)->trigger();
        // Looks the bars up afresh at each call, so that QTRY_COMPARE can wait until both have
        // appeared.
        const auto shownBars = [frame] {
            QList<QScrollBar*> shown;
            for (QScrollBar* bar : frame->GetActiveFrame()->findChildren<QScrollBar*>())
                if (bar->isVisible())
                    shown.append(bar);
            return shown;
        };
        QTRY_COMPARE(shownBars().size(), 2); // the canvas is larger than its window either way
        for (QScrollBar* bar : shownBars()) {
            // Puts the handle at the start of its track, which leaves the far end free for the
            // track sample.
            bar->setValue(bar->minimum());
            // QScrollBar's own initStyleOption is protected, so the option is filled by hand.
            // Range, page step and position decide the handle's size and place, and a wrong one
            // would put the samples below on other pixels.
            QStyleOptionSlider option;
            option.initFrom(bar);
            option.subControls = QStyle::SC_All;
            option.orientation = bar->orientation();
            if (bar->orientation() == Qt::Horizontal)
                option.state |= QStyle::State_Horizontal;
            option.minimum = bar->minimum();
            option.maximum = bar->maximum();
            option.sliderPosition = bar->sliderPosition();
            option.sliderValue = bar->value();
            option.singleStep = bar->singleStep();
            option.pageStep = bar->pageStep();
            const QRect handle =
                bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
            const QRect groove =
                bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, bar);
            QVERIFY(handle.isValid() && groove.contains(handle));
            const QImage shot = bar->grab().toImage();
            // The handle's middle, its edge toward the track, and the track at the far end.
            const QPoint middle = handle.center();
            // With the handle at the start, its last row or column borders on the free track.
            const QPoint edge = bar->orientation() == Qt::Vertical ? QPoint(middle.x(), handle.bottom())
                                                                   : QPoint(handle.right(), middle.y());
            const QPoint track = bar->orientation() == Qt::Vertical ? QPoint(middle.x(), groove.bottom() - 4)
                                                                    : QPoint(groove.right() - 4, middle.y());
            // Guards the sample: a handle reaching this far would have the track's brightness read
            // from the handle itself.
            QVERIFY(!handle.contains(track));
            const int handleLuma = Luma(shot.pixel(middle));
            const int borderLuma = Luma(shot.pixel(edge));
            const int trackLuma = Luma(shot.pixel(track));
            const QString seen =
                QStringLiteral("track %1, handle %2, border %3").arg(trackLuma).arg(handleLuma).arg(borderLuma);
            // The differences are signed, so a handle lighter than its track fails. With a track
            // of 200 the handle may be at most 152, and the border at most 136.
            QVERIFY2(trackLuma - handleLuma >= 48, qPrintable(seen));
            QVERIFY2(handleLuma - borderLuma >= 16, qPrintable(seen));
        }
    }

    void missingOrDamagedSkinKeepsTheCurrentOne() {
        // Not the skin the program starts on, so falling back to the starting skin would be
        // noticed as well as a half-done switch.
        QVERIFY(Skin::LoadSkin(QStringLiteral("Kromo")));
        QVERIFY(!Skin::LoadSkin(QStringLiteral("Nowhere")));
        QCOMPARE(Skin::Current().name, QStringLiteral("Kromo"));
        Skin::SSkin skin;
        // Three ways to be turned down: no header line, a good header with too few colours, and a
        // value that is no colour.
        QVERIFY(!Skin::Parse("not a skin\nWindow=#fff\n", skin));
        QVERIFY(!Skin::Parse("ZORVANE_SKIN 1\nWindow=#fff\n", skin)); // colours missing
        QVERIFY(!Skin::Parse("ZORVANE_SKIN 1\nWindow=not-a-colour\n", skin));
    }

    void shippedSkinsAreComplete() {
        // Lower case, as in the resource paths, which are case-sensitive.
        for (const char* name : {"corona", "devior", "futuralll", "kromo"}) {
            QFile file(QStringLiteral(":/skins/%1.skin").arg(QLatin1String(name)));
            QVERIFY2(file.open(QIODevice::ReadOnly), name);
            Skin::SSkin skin;
            // Parse refuses a text with colours missing, so passing it shows that the file names
            // them all; the name is the message that tells which skin failed.
            QVERIFY2(Skin::Parse(file.readAll(), skin), name);
        }
    }
};

ZORVANE_TEST_MAIN(TestSkin)
#include "tst_skin.moc"
