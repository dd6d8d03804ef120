#include "TestEnv.h"
#include "app/CharToolBar.h"
#include "app/ChildFrame.h"
#include "app/Commands.h"
#include "app/MainFrame.h"
#include "app/ZorvaneApp.h"
#include "document/ZorvaneDoc.h"
#include "framework/CommandIds.h"
#include "framework/Modal.h"
#include "help/Help.h"
#include "help/HelpWindow.h"
#include "view/ZorvaneView.h"

#include <QAction>
#include <QComboBox>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <QWhatsThis>

namespace {

int AcceptDialog(QDialog& dialog) { return ZorvaneTest::PressOk(dialog); }

// A name for a control in failure messages.
QString Describe(const QObject* object) {
    if (const auto* action = qobject_cast<const QAction*>(object))
        return QStringLiteral("action \"%1\"").arg(action->text());
    const auto* widget = qobject_cast<const QWidget*>(object);
    return QStringLiteral("%1 \"%2\"")
        .arg(QString::fromLatin1(object->metaObject()->className()),
             widget ? widget->accessibleName() : object->objectName());
}

// Whether a click in What's This mode would find a note: the question goes up from the widget
// to its window, as the mode asks it.
bool AnswersWhatsThis(QWidget* widget) {
    QHelpEvent query(QEvent::QueryWhatsThis, QPoint(1, 1), widget->mapToGlobal(QPoint(1, 1)));
    return QApplication::sendEvent(widget, &query) && query.isAccepted();
}

// The top-level note the What's This mode shows, if one is up.
QWidget* ShownNote() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && QByteArray(w->metaObject()->className()) == "QWhatsThat")
            return w;
    return nullptr;
}

} // namespace

class TestHelp : public QObject {
    Q_OBJECT
    std::unique_ptr<CZorvaneApp> m_app;

    CMainFrame* Frame() const { return m_app->GetMainFrame(); }
    CHelpWindow* HelpWindow() const { return Help::Window(); }

private slots:
    void init() {
        ZorvaneTest::ClearSettings();
        SetModalRunner(AcceptDialog);
        m_app = std::make_unique<CZorvaneApp>();
        QVERIFY(m_app->InitInstance());
    }
    void cleanup() {
        for (CZorvaneDoc* doc : m_app->GetDocuments())
            doc->SetModifiedFlag(false);
        m_app.reset();
        QVERIFY(!Help::Window()); // the help window goes with the program
        SetModalRunner({});
    }

    void everyActionButtonAndMenuHasANote() {
        QVERIFY(m_app->OnFileNew());
        QVERIFY(m_app->OnFileNew());
        QStringList missing;
        const auto check = [&missing](const QObject* object, const QString& note) {
            if (note.trimmed().isEmpty())
                missing.append(Describe(object));
        };
        for (const SCommandInfo& info : AllCommands())
            check(Frame()->GetAction(info.id), Frame()->GetAction(info.id)->whatsThis());
        // Both menu bars, with the recent files and the window list filled in.
        m_app->GetRecentFileList().Add(ZorvaneTest::DataPath(QStringLiteral("worked_example.zvn")));
        for (QMenu* menu : Frame()->findChildren<QMenu*>()) {
            emit menu->aboutToShow();
            for (QAction* action : menu->actions())
                if (!action->isSeparator())
                    check(action, action->whatsThis());
        }
        for (QAction* action : Frame()->menuBar()->actions())
            check(action, action->whatsThis());
        for (QToolBar* bar : Frame()->findChildren<QToolBar*>())
            for (QWidget* control : bar->findChildren<QWidget*>())
                if (control->focusPolicy() != Qt::NoFocus || qobject_cast<QToolButton*>(control))
                    if (control->isVisibleTo(bar) && !AnswersWhatsThis(control))
                        missing.append(Describe(control));
        QVERIFY(!AnswersWhatsThis(Frame()->MdiArea())); // the check can fail: no note is found everywhere
        const CZorvaneView* view = Frame()->GetActiveFrame()->GetView();
        check(view, view->whatsThis());
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
    }

    void everyCommandsPageIsInTheGuide() {
        CHelpWindow guide(QStringLiteral(":/help"));
        QVERIFY(guide.HasGuide());
        QStringList missing;
        for (const SCommandInfo& info : AllCommands())
            if (!guide.HasTopic(QString::fromUtf8(info.topic)))
                missing.append(QStringLiteral("%1 -> %2").arg(info.name, info.topic));
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
    }

    void theGuidesPicturesAreThere_data() {
        QTest::addColumn<QString>("picture");
        for (const char* name :
             {"main-window.png", "main-empty.png", "canvas-size.png", "grid.png", "character.png", "about.png"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void theGuidesPicturesAreThere() {
        QFETCH(QString, picture);
        const QImage image(QStringLiteral(":/help/images/") + picture);
        QVERIFY(!image.isNull());
        QVERIFY(image.width() > 100);
    }

    void helpRequestsOpenTheHelpWindow_data() {
        QTest::addColumn<bool>("drawing");
        QTest::addColumn<int>("id"); // 0: the F1 key
        QTest::newRow("Help Topics, no drawing") << false << int(ID_HELP_FINDER);
        QTest::newRow("F1, no drawing") << false << 0;
        QTest::newRow("Help Topics, drawing") << true << int(ID_HELP_FINDER);
        QTest::newRow("help button, drawing") << true << int(ID_HELP_BUTTON);
        QTest::newRow("F1, drawing") << true << 0;
    }
    void helpRequestsOpenTheHelpWindow() {
        QFETCH(bool, drawing);
        QFETCH(int, id);
        if (drawing)
            QVERIFY(m_app->OnFileNew());
        Frame()->UpdateCommandStates();
        QVERIFY(QTest::qWaitForWindowActive(Frame()));
        QVERIFY(!HelpWindow());
        for (int request = 0; request < 2; ++request) {
            if (id)
                Frame()->GetAction(id)->trigger();
            else
                QTest::keyClick(Frame(), Qt::Key_F1);
            QVERIFY(HelpWindow());
            QVERIFY(HelpWindow()->isVisible());
            QVERIFY(HelpWindow()->HasGuide());
            QCOMPARE(HelpWindow()->CurrentTopic(), QStringLiteral("contents.html"));
            QVERIFY(!HelpWindow()->parentWidget());
            HelpWindow()->ShowTopic(QStringLiteral("limits.html")); // the next request goes back to the contents
        }
    }

    void f1InAMenuOpensThePageOfTheHighlightedItem_data() {
        QTest::addColumn<QString>("menuTitle");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("topic");
        QTest::newRow("File > Save As") << "&File" << int(ID_FILE_SAVE_AS) << "commands.html#file-save-as";
        QTest::newRow("Option > Charater") << "&Option" << int(ID_CHARACTER) << "commands.html#option-charater";
        QTest::newRow("Help > Online") << "&Help" << int(ID_ONLINE) << "commands.html#online";
    }
    void f1InAMenuOpensThePageOfTheHighlightedItem() {
        QFETCH(QString, menuTitle);
        QFETCH(int, id);
        QFETCH(QString, topic);
        QVERIFY(m_app->OnFileNew());
        Frame()->activateWindow();
        QMenu* menu = nullptr;
        for (QMenu* m : Frame()->CurrentMenus())
            if (m->title() == menuTitle)
                menu = m;
        QVERIFY(menu);
        Frame()->menuBar()->setActiveAction(menu->menuAction());
        QTRY_VERIFY(menu->isVisible());
        menu->setActiveAction(Frame()->GetAction(id));
        QTest::keyClick(menu, Qt::Key_F1);
        QTRY_VERIFY(HelpWindow() && HelpWindow()->isVisible());
        QCOMPARE(HelpWindow()->CurrentTopic(), topic);
        QTRY_VERIFY(!menu->isVisible());
    }

    void shiftF1ThenAClickShowsTheNoteInsteadOfActing() {
        QVERIFY(m_app->OnFileNew());
        QVERIFY(QTest::qWaitForWindowActive(Frame()));
        const CZorvaneView* view = Frame()->GetActiveFrame()->GetView();
        QCOMPARE(view->GetTool(), int(CZorvaneView::ToolNone));
        QTest::keyClick(Frame(), Qt::Key_F1, Qt::ShiftModifier);
        QVERIFY(QWhatsThis::inWhatsThisMode());
        QToolButton* pen = nullptr;
        for (QToolButton* button : Frame()->m_wndCharBar->findChildren<QToolButton*>())
            if (button->defaultAction() == Frame()->GetAction(ID_PEN))
                pen = button;
        QVERIFY(pen);
        QTest::mouseClick(pen, Qt::LeftButton);
        QVERIFY(!QWhatsThis::inWhatsThisMode());
        QTRY_VERIFY(ShownNote());
        QCOMPARE(view->GetTool(), int(CZorvaneView::ToolNone)); // the click explained the pen and did not pick it
        QWhatsThis::hideText();
    }
};

ZORVANE_TEST_MAIN(TestHelp)
#include "tst_help.moc"
