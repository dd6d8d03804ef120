/*
 * Checks the help against the running program: controls must carry a What's This note, commands
 * and index words must lead to pages of the guide, and F1, Shift+F1 and the help commands must
 * bring up the right page or note. The helpers above the class return the controls that lack a
 * note as text, so one failure names them all. Tests of the guide's contents build their own
 * CHelpWindow on the :/help resource, while tests of requests act on the main frame and then read
 * the program's window from Help::Window(), which is null until the first request.
 */
#include "AppFixture.h"
#include "app/AboutDlg.h"
#include "app/CharToolBar.h"
#include "app/Commands.h"
#include "document/CanvasSizeDlg.h"
#include "document/PictureDlg.h"
#include "framework/CommandIds.h"
#include "framework/Services.h"
#include "help/Help.h"
#include "help/HelpPageAccessible.h"
#include "help/HelpWindow.h"
#include "settings/CharacterDlg.h"
#include "settings/GridDlg.h"
#include "view/ZorvaneView.h"

#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWhatsThis>

namespace {

// A name for a control in failure messages.
QString Describe(const QObject* object) {
    // An action is not a widget and is named by its text, so it is tried first. A widget gives its
    // class and accessible name, and other objects their class and object name. The object must
    // not be null.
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
    // The event carries the same point in the widget's and in screen coordinates; (1, 1) lies just
    // inside the corner. Because the question climbs, a control without a note of its own passes
    // when a parent has one.
    QHelpEvent query(QEvent::QueryWhatsThis, QPoint(1, 1), widget->mapToGlobal(QPoint(1, 1)));
    return QApplication::sendEvent(widget, &query) && query.isAccepted();
}

// The controls of a window a user can act on: everything that takes the focus or is a button.
QList<QWidget*> Controls(const QWidget* window) {
    // isVisibleTo asks whether a control would show along with the window, which leaves out hidden
    // children without needing the window itself on screen. Tool buttons are named separately
    // because they may refuse the focus and still be clicked.
    QList<QWidget*> controls;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->isVisibleTo(window) && (w->focusPolicy() != Qt::NoFocus || qobject_cast<QToolButton*>(w)))
            controls.append(w);
    return controls;
}

// An empty list means that each control answered.
QStringList WithoutNote(const QWidget* window) {
    QStringList missing;
    for (QWidget* control : Controls(window))
        if (!AnswersWhatsThis(control))
            missing.append(Describe(control));
    return missing;
}

// The top-level note the What's This mode shows, if one is up.
QWidget* ShownNote() {
    // Hidden notes are passed over, so a note that was closed does not count. Callers ask again
    // each time and do not keep the pointer, as a note may go away in between.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == QLatin1String("whatsThisNote"))
            return w;
    return nullptr;
}

// For dialogs that can be built without arguments. The dialog is shown but not executed, so
// nothing waits for a user. It is destroyed on return, which is why descriptions come back and not
// widgets.
template <typename Dialog> QStringList DialogWithoutNote() {
    Dialog dialog;
    dialog.show();
    return WithoutNote(&dialog);
}

} // namespace

class TestHelp : public QObject {
    Q_OBJECT
    std::unique_ptr<ZorvaneTest::CAppFixture> m_fixture;

    CMainFrame* Frame() const { return m_fixture->Frame(); }
    // Null before the first help request and again once the program is gone; tests check it before
    // use.
    CHelpWindow* HelpWindow() const { return Help::Window(); }

private slots:
    void init() { m_fixture = std::make_unique<ZorvaneTest::CAppFixture>(); }
    // The fixture has to go first. The help window has no parent widget, so Qt does not delete it
    // along with the main window and the program has to do it.
    void cleanup() {
        m_fixture.reset();
        QVERIFY(!Help::Window()); // the help window goes with the program
    }

    // Goes through commands, menus, the menu bar, the pop-up menu, the toolbars and the view,
    // gathers what lacks a note and fails once with the full list. Two drawings are open so that
    // there is an active view and the window list has entries.
    void everyActionButtonAndMenuHasANote() {
        QVERIFY(m_fixture->NewDrawing());
        QVERIFY(m_fixture->NewDrawing());
        QStringList missing;
        // A note made of blanks alone counts as missing.
        const auto check = [&missing](const QObject* object, const QString& note) {
            if (note.trimmed().isEmpty())
                missing.append(Describe(object));
        };
        for (const SCommandInfo& info : AllCommands())
            check(Frame()->GetAction(info.id), Frame()->GetAction(info.id)->whatsThis());
        // Every menu, with the recent files and the window list filled in, and the menu bar's titles.
        m_fixture->App().GetRecentFileList().Add(ZorvaneTest::DataPath(QStringLiteral("worked_example.zvn")));
        for (QMenu* menu : Frame()->findChildren<QMenu*>()) {
            // Emitted by hand so that menus which fill themselves on opening have their items,
            // without being shown on screen.
            emit menu->aboutToShow();
            for (QAction* action : menu->actions())
                if (!action->isSeparator())
                    check(action, action->whatsThis());
        }
        for (QAction* action : Frame()->menuBar()->actions())
            check(action, action->whatsThis());
        // The drawing's right-button menu, as it pops up.
        CZorvaneView* view = Frame()->GetActiveFrame()->GetView();
        int popupItems = 0;
        {
            // For this block the pop-up service inspects the menu and does not show it. Returning
            // null stands for a user who picked nothing, so no command runs.
            const CServiceOverride<&CServices::popupMenu> popup(
                [&](QMenu& menu, const QPoint&) -> QAction* {
                    for (QAction* action : menu.actions())
                        if (!action->isSeparator()) {
                            ++popupItems;
                            check(action, action->whatsThis());
                        }
                    return nullptr;
                },
                m_fixture->Services());
            // Runs the override before it returns, so popupItems is final when it is compared.
            view->OnRButtonDown(view->mapToGlobal(QPoint(20, 20)));
        }
        // Without this count, a menu that never came up would pass, since no item would be found
        // lacking a note.
        QCOMPARE(popupItems, 8);
        // Toolbars are asked through the What's This event, as they also hold widgets that are not
        // actions, such as the palette box.
        for (QToolBar* bar : Frame()->findChildren<QToolBar*>())
            missing += WithoutNote(bar);
        check(view, view->whatsThis());
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
        QVERIFY(!AnswersWhatsThis(Frame()->MdiArea())); // the check can fail: not everything has a note
    }

    // Three ways to reach a window: most dialogs are built by the template, the picture dialog
    // needs arguments, and the help window is the program's own.
    void everyDialogControlHasANote() {
        QStringList missing = DialogWithoutNote<CCanvasSizeDlg>();
        missing += DialogWithoutNote<CGridDlg>();
        missing += DialogWithoutNote<CCharacterDlg>();
        missing += DialogWithoutNote<CAboutDlg>();
        {
            // A plain white picture is enough, as only the dialog's controls matter here.
            QImage picture(64, 32, QImage::Format_RGB32);
            picture.fill(Qt::white);
            CPictureDlg dialog(picture, 8, 16);
            dialog.show();
            missing += WithoutNote(&dialog);
        }
        // HelpWindow() is null until this call has made the window.
        Help::OpenHelpTopics();
        missing += WithoutNote(HelpWindow());
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
    }

    void everyCommandsPageIsInTheGuide() {
        CHelpWindow guide(QStringLiteral(":/help"));
        // Checked first, because without a guide every command would be reported as missing.
        QVERIFY(guide.HasGuide());
        QStringList missing;
        for (const SCommandInfo& info : AllCommands())
            if (!guide.HasTopic(QString::fromUtf8(info.topic)))
                missing.append(QStringLiteral("%1 -> %2").arg(info.name, info.topic));
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
    }

    // The words a newcomer looks up each lead to a page of the guide, through the index field; some
    // to a given page.
    void theIndexAnswersCommonWords_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("page"); // where the topic must be, or empty for any page
        // These words may lead to any page except the contents, so the second column stays empty.
        for (const char* word : {"eraser", "grid", "export", "undo", "pen", "palette", "recover"})
            QTest::newRow(word) << QString::fromLatin1(word) << QString();
        QTest::newRow("command line") << QStringLiteral("command line") << QStringLiteral("cli.html");
        // Only the beginning of the entry is typed, here and in the next row, so the index field
        // has to find an entry by its first letters.
        QTest::newRow("thumbnails") << QStringLiteral("thumbn") << QStringLiteral("cli.html#commands");
        QTest::newRow("exit status") << QStringLiteral("exit st") << QStringLiteral("cli.html#exit-status");
    }
    void theIndexAnswersCommonWords() {
        QFETCH(QString, word);
        QFETCH(QString, page);
        CHelpWindow guide(QStringLiteral(":/help"));
        auto* box = ZorvaneTest::Find<QLineEdit>(guide, QStringLiteral("Index entry"));
        QVERIFY(box);
        // Empties the page the window started on, so that the topic read below comes from the
        // index and not from the start.
        guide.Browser()->setSource({});
        QTest::keyClicks(box, word);
        QTest::keyClick(box, Qt::Key_Return);
        // A topic has to be current and has to exist in the guide.
        QVERIFY2(guide.HasTopic(guide.CurrentTopic()), qPrintable(guide.CurrentTopic()));
        // Landing on the contents page would mean that the word was not really answered.
        QVERIFY(!guide.CurrentTopic().startsWith(QLatin1String("contents.html")));
        if (!page.isEmpty())
            QCOMPARE(guide.CurrentTopic(), page);
    }

    // Each entry once, and none of the command-line page's headings.
    void theIndexHasNoDuplicatesNorManualHeadings() {
        CHelpWindow guide(QStringLiteral(":/help"));
        QStringList texts;
        // Lower case makes entries that differ only in capitals count as duplicates.
        for (int i = 0; i < guide.Index()->count(); ++i)
            texts.append(guide.Index()->item(i)->text().toLower());
        // An empty or nearly empty index would pass the checks below without proving anything.
        QVERIFY(texts.size() > 20);
        QStringList twice;
        // A text that occurs three times is still reported once.
        for (const QString& text : texts)
            if (texts.count(text) > 1 && !twice.contains(text))
                twice.append(text);
        QVERIFY2(twice.isEmpty(), qPrintable(twice.join(QStringLiteral(", "))));
        // The whole entry is compared: an entry such as "command options" would be allowed, while
        // "options" alone would not.
        for (const char* heading : {"name", "synopsis", "options", "description"})
            QVERIFY2(!texts.contains(QLatin1String(heading)), heading);
    }

    // Typed into the search field of the guide itself: whole words and their beginnings, never the
    // middle of a word; the section named by the word comes first, under its full title.
    void theSearchFindsWordsNotPartsOfWords() {
        CHelpWindow guide(QStringLiteral(":/help"));
        auto* box = ZorvaneTest::Find<QLineEdit>(guide, QStringLiteral("Search for"));
        QVERIFY(box);
        // No Return is sent: the result list has to follow the typing. The word is a good probe
        // because "asking" holds the letters of "skin" in its middle.
        QTest::keyClicks(box, QStringLiteral("skin"));
        QStringList results;
        // Collected in the order shown, since the first place is checked.
        for (int i = 0; i < guide.Results()->count(); ++i)
            results.append(guide.Results()->item(i)->text());
        QVERIFY2(!results.isEmpty(), "nothing found");
        // A result reads as the page's title, a colon and the section's title.
        QCOMPARE(results.constFirst(), QStringLiteral("Menus and commands: Skin"));
        // Both sections say "asking" and nothing of skins.
        QVERIFY2(!results.contains(QStringLiteral("Zorvane Help: Using this help")), qPrintable(results.join(u'|')));
        QVERIFY2(!results.contains(QStringLiteral("Dialogs and messages: Save changes?")),
                 qPrintable(results.join(u'|')));
    }

    // Every picture of the guide is shown at its own size: a shrunk picture of the program blurs its
    // grid and text.
    void theGuidesPicturesAreShownAtTheirSize() {
        CHelpWindow guide(QStringLiteral(":/help"));
        // Names one page per line; blank lines and lines starting with # are skipped below.
        QFile list(QStringLiteral(":/help/pages.txt"));
        QVERIFY(list.open(QIODevice::ReadOnly));
        int pictures = 0;
        for (const QByteArray& line : list.readAll().split('\n')) {
            const QString page = QString::fromUtf8(line.trimmed());
            if (page.isEmpty() || page.startsWith(u'#'))
                continue;
            guide.ShowTopic(page);
            // Fetched after ShowTopic, so that it is the document of the page just loaded.
            QTextDocument* document = guide.Browser()->document();
            // Qt keeps a picture in the text as a fragment whose character format is an image
            // format, so each fragment of each block has to be looked at.
            for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
                for (auto it = block.begin(); !it.atEnd(); ++it) {
                    const QTextFormat format = it.fragment().charFormat();
                    if (!format.isImageFormat())
                        continue;
                    const QTextImageFormat image = format.toImageFormat();
                    // The unscaled original, loaded from the resource to compare its size with the
                    // one the page asks for.
                    const QImage picture(QStringLiteral(":/help/") + image.name());
                    QVERIFY2(!picture.isNull(), qPrintable(image.name()));
                    ++pictures;
                    // A page that sets no width shows the picture at its own; one that sets a
                    // width must give the same number of pixels. The height follows the same rule.
                    const bool ownWidth =
                        !image.hasProperty(QTextFormat::ImageWidth) || qRound(image.width()) == picture.width();
                    const bool ownHeight =
                        !image.hasProperty(QTextFormat::ImageHeight) || qRound(image.height()) == picture.height();
                    QVERIFY2(ownWidth && ownHeight, qPrintable(page + u' ' + image.name()));
                }
        }
        // Guards against a walk that finds no pictures and so has nothing to fail on.
        QVERIFY(pictures >= 6);
    }

    // The window opens with its three tabs side by side, none cut off, and the page as wide as the
    // guide's widest picture.
    void theWindowOpensWithRoomForItsTabsAndPictures() {
        CHelpWindow guide(QStringLiteral(":/help"));
        guide.show();
        // The layout gets its real sizes only once the window is on screen, and the measurements
        // below depend on them.
        QVERIFY(QTest::qWaitForWindowExposed(&guide));
        const auto* tabs = guide.findChild<QTabWidget*>();
        QVERIFY(tabs);
        const QTabBar* bar = tabs->tabBar();
        // QRect::right() is the last pixel inside the tab: in a bar 300 wide, a tab that ends at
        // 299 fits and one that ends at 300 is cut off.
        for (int i = 0; i < bar->count(); ++i)
            QVERIFY2(bar->tabRect(i).right() < bar->width(), qPrintable(QStringLiteral("%1 ends at %2 of %3")
                                                                            .arg(bar->tabText(i))
                                                                            .arg(bar->tabRect(i).right())
                                                                            .arg(bar->width())));
        const QImage widest(QStringLiteral(":/help/images/main-window.png"));
        QVERIFY(!widest.isNull());
        // The viewport is measured and not the browser, because frame and scroll bar take room
        // from the page.
        QVERIFY2(guide.Browser()->viewport()->width() >= widest.width(),
                 qPrintable(QStringLiteral("%1 for %2").arg(guide.Browser()->viewport()->width()).arg(widest.width())));
    }

    void theGuidesPicturesAreThere_data() {
        QTest::addColumn<QString>("picture");
        // One row for each picture, so a missing file is reported under its own name.
        for (const char* name : {"main-window.png", "main-empty.png", "canvas-size.png", "grid.png", "character.png",
                                 "about.png", "picture-before.png", "picture-dialog.png", "picture-after.png"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void theGuidesPicturesAreThere() {
        QFETCH(QString, picture);
        const QImage image(QStringLiteral(":/help/images/") + picture);
        QVERIFY(!image.isNull());
        // Rules out a stub that loads but shows nothing useful.
        QVERIFY(image.width() > 100);
        // Taken at twice the scale too, for sharp pictures on such screens, where the page shows
        // that one in the same room.
        QString twin = picture;
        twin.insert(twin.size() - 4, QStringLiteral("@2x"));
        const QImage sharp(QStringLiteral(":/help/images/") + twin);
        QCOMPARE(sharp.size(), image.size() * 2);
        CHelpWindow guide(QStringLiteral(":/help"));
        guide.ShowTopic(QStringLiteral("dialogs.html"));
        // SharpPicture belongs to CHelpPage, so the browser has to be of that class.
        auto* page = qobject_cast<CHelpPage*>(guide.Browser());
        QVERIFY(page);
        const QImage shown = page->SharpPicture(QUrl(QStringLiteral("images/") + picture), 2.0);
        // The pixels are the twin's, but the size on the page stays that of the plain picture: for
        // a picture of 400 by 300, the twin has 800 by 600 pixels and takes up 400 by 300.
        QCOMPARE(shown.size(), sharp.size());
        QCOMPARE(shown.deviceIndependentSize(), QSizeF(image.size()));
        // At normal scale there is no sharper picture to offer, and the null image says so.
        QVERIFY(page->SharpPicture(QUrl(QStringLiteral("images/") + picture), 1.0).isNull());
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
    // Each way of asking for help is tried with and without a drawing where it applies, and twice
    // in a row: the first request makes the window and the second finds it open on another page.
    void helpRequestsOpenTheHelpWindow() {
        QFETCH(bool, drawing);
        QFETCH(int, id);
        if (drawing)
            QVERIFY(m_fixture->NewDrawing());
        Frame()->UpdateCommandStates();
        // No window may exist yet, so that the first pass really tests its creation.
        QVERIFY(!HelpWindow());
        for (int request = 0; request < 2; ++request) {
            // An id of 0 in the table stands for the key, as it names no command.
            if (id)
                Frame()->GetAction(id)->trigger();
            else
                QTest::keyClick(Frame(), Qt::Key_F1);
            QVERIFY(HelpWindow());
            QVERIFY(HelpWindow()->isVisible());
            QVERIFY(HelpWindow()->HasGuide());
            QCOMPARE(HelpWindow()->CurrentTopic(), QStringLiteral("contents.html"));
            // Without a parent it is a window of its own and not a part of the main one.
            QVERIFY(!HelpWindow()->parentWidget());
            HelpWindow()->ShowTopic(QStringLiteral("limits.html")); // the next request goes back to the contents
        }
    }

    // The help window opens over the centre of the main window, wherever that is, and Escape or Ctrl+W
    // closes it.
    void theWindowOpensOverTheMainWindowAndKeysCloseIt_data() {
        QTest::addColumn<QKeyCombination>("key");
        QTest::newRow("Escape") << QKeyCombination(Qt::Key_Escape);
        QTest::newRow("Ctrl+W") << QKeyCombination(Qt::ControlModifier, Qt::Key_W);
    }
    // Closes the window with the key, then moves the main window and asks for help again to see
    // that the old position is not reused.
    void theWindowOpensOverTheMainWindowAndKeysCloseIt() {
        QFETCH(QKeyCombination, key);
        Frame()->UpdateCommandStates();
        Frame()->GetAction(ID_HELP_FINDER)->trigger();
        // The null check comes first because the wait needs a window; a window has to be active
        // before keys are sent to it.
        QVERIFY(HelpWindow() && QTest::qWaitForWindowActive(HelpWindow()));
        // The key goes to the page and not to the window, so the browser must not swallow it.
        QTest::keyClick(HelpWindow()->Browser(), key.key(), key.keyboardModifiers());
        // Closing only hides the window: the object is still there and is resized and shown again
        // below.
        QTRY_VERIFY(!HelpWindow()->isVisible());
        // Smaller than the test's screen, it opens again over the main window's centre, not where it was.
        HelpWindow()->resize(400, 300);
        Frame()->setGeometry(300, 200, 450, 350);
        Frame()->GetAction(ID_HELP_FINDER)->trigger();
        QVERIFY(HelpWindow()->isVisible());
        const QPoint centre = HelpWindow()->frameGeometry().center();
        // Leaves a few pixels for rounding, with both directions added: 2 across and 1 down make 3
        // and pass, 2 and 2 make 4 and fail.
        QVERIFY2((centre - Frame()->frameGeometry().center()).manhattanLength() < 4,
                 qPrintable(QStringLiteral("help centred at %1, %2, the main window at %3, %4")
                                .arg(centre.x())
                                .arg(centre.y())
                                .arg(Frame()->frameGeometry().center().x())
                                .arg(Frame()->frameGeometry().center().y())));
    }

    // F1 in a dialog opens the guide's section on that dialog, and the dialog stays open.
    void f1InADialogOpensItsSection_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("topic");
        QTest::newRow("Grid") << int(ID_GRID) << "dialogs.html#grid";
        QTest::newRow("Charater") << int(ID_CHARACTER) << "dialogs.html#character";
        QTest::newRow("About") << int(ID_APP_ABOUT) << "dialogs.html#about";
    }
    // The dialog runs its real event loop here, and a timer plays the user inside it.
    void f1InADialogOpensItsSection() {
        QFETCH(int, id);
        QFETCH(QString, topic);
        QVERIFY(m_fixture->NewDrawing());
        Frame()->UpdateCommandStates();
        QString shown;
        bool dialogOpen = false;
        const ZorvaneTest::CModalAnswer answer(
            [&](QDialog& dialog) {
                // Queued before exec, the timer fires once the dialog's loop is running. Its last
                // step has to end the dialog, or exec would not return.
                QTimer::singleShot(0, &dialog, [&] {
                    // When nothing has the focus, the key goes to the dialog itself.
                    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : &dialog;
                    QTest::keyClick(focus, Qt::Key_F1);
                    if (HelpWindow() && HelpWindow()->isVisible())
                        shown = HelpWindow()->CurrentTopic();
                    // Read before the rejection, which hides the dialog.
                    dialogOpen = dialog.isVisible();
                    dialog.reject();
                });
                return dialog.exec();
            },
            m_fixture->Services());
        // Blocks until the dialog is rejected, so both results are set when they are compared.
        Frame()->GetAction(id)->trigger();
        QCOMPARE(shown, topic);
        QVERIFY(dialogOpen);
    }

    void f1InAMenuOpensThePageOfTheHighlightedItem_data() {
        QTest::addColumn<QString>("menuTitle");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("topic");
        QTest::newRow("File > Save As") << "&File" << int(ID_FILE_SAVE_AS) << "commands.html#file-save-as";
        QTest::newRow("Option > Charater") << "&Option" << int(ID_CHARACTER) << "commands.html#option-charater";
        QTest::newRow("Help > Online") << "&Help" << int(ID_ONLINE) << "commands.html#online";
        // Items the menu makes as it opens: the first recent file, the first window of the list.
        QTest::newRow("File > a recent file") << "&File" << 0 << "commands.html#recent-files";
        QTest::newRow("Window > a window of the list") << "&Window" << 0 << "commands.html#window-list";
    }
    // Opens a menu from the menu bar, highlights an item without triggering it and presses F1.
    void f1InAMenuOpensThePageOfTheHighlightedItem() {
        QFETCH(QString, menuTitle);
        QFETCH(int, id);
        QFETCH(QString, topic);
        // Gives the File menu a first recent file, which one of the rows looks for.
        m_fixture->App().GetRecentFileList().Add(ZorvaneTest::DataPath(QStringLiteral("worked_example.zvn")));
        QVERIFY(m_fixture->NewDrawing());
        QMenu* menu = nullptr;
        // The titles in the table keep their ampersand because text() returns it.
        for (QAction* title : Frame()->menuBar()->actions())
            if (title->text() == menuTitle)
                menu = title->menu();
        QVERIFY(menu);
        // Activating the title opens its menu, as moving along the menu bar would.
        Frame()->menuBar()->setActiveAction(menu->menuAction());
        QTRY_VERIFY(menu->isVisible());
        // Items made while the menu opens have no command id, so an id of 0 leaves item null and
        // the loop looks in the open menu. It takes the first entry named recentFile1 or titled
        // for the window Zorvane1; an item found by its id is kept.
        QAction* item = id ? Frame()->GetAction(id) : nullptr;
        for (QAction* shown : menu->actions())
            if (!item && (shown->objectName() == QStringLiteral("recentFile1") ||
                          shown->text() == QStringLiteral("&1 Zorvane1")))
                item = shown;
        QVERIFY(item);
        menu->setActiveAction(item);
        QTest::keyClick(menu, Qt::Key_F1);
        QTRY_VERIFY(HelpWindow() && HelpWindow()->isVisible());
        QCOMPARE(HelpWindow()->CurrentTopic(), topic);
        // The menu has to close, as an open one would keep hold of mouse and keyboard in front of
        // the help window.
        QTRY_VERIFY(!menu->isVisible());
    }

    void shiftF1ThenAClickShowsTheNoteInsteadOfActing() {
        QVERIFY(m_fixture->NewDrawing());
        const CZorvaneView* view = Frame()->GetActiveFrame()->GetView();
        // Kept to show later that the click left the tool alone.
        const auto toolBefore = view->GetTool();
        QTest::keyClick(Frame(), Qt::Key_F1, Qt::ShiftModifier);
        QVERIFY(QWhatsThis::inWhatsThisMode());
        QToolButton* pen = nullptr;
        // The click has to land on a widget, so the button is found through the action it carries.
        for (QToolButton* button : Frame()->m_wndCharBar->findChildren<QToolButton*>())
            if (button->defaultAction() == Frame()->GetAction(ID_PEN))
                pen = button;
        QVERIFY(pen);
        QTest::mouseClick(pen, Qt::LeftButton);
        // One click ends the mode, whether or not the note is up yet; the note itself is polled
        // for.
        QVERIFY(!QWhatsThis::inWhatsThisMode());
        QTRY_VERIFY(ShownNote());
        QVERIFY(view->GetTool() == toolBefore); // the click explained the pen and did not pick it
        QCOMPARE(ShownNote()->accessibleName(), Frame()->GetAction(ID_PEN)->whatsThis());
        // Closed here so that no note is left on screen for the next test.
        ShownNote()->close();
    }

    // From the keyboard, Shift+F1 explains the control with the focus at once, as a notification a
    // screen reader speaks; leaving the mode (any key) takes the note away.
    void shiftF1ExplainsTheFocusedControl() {
        QVERIFY(m_fixture->NewDrawing());
        QComboBox* palette = Frame()->m_wndCharBar->m_wndPalette;
        palette->setFocus(Qt::TabFocusReason);
        // The focus moves only once the window is active, so the test waits before it sends the
        // key.
        QTRY_COMPARE(QApplication::focusWidget(), palette);
        QTest::keyClick(Frame(), Qt::Key_F1, Qt::ShiftModifier);
        QTRY_VERIFY(ShownNote());
        QCOMPARE(ShownNote()->accessibleName(), palette->whatsThis());
        // The role is what makes assistive software announce the note without the focus moving to
        // it.
        QCOMPARE(QAccessible::queryAccessibleInterface(ShownNote())->role(), QAccessible::Notification);
        QVERIFY(QWhatsThis::inWhatsThisMode()); // a click may still explain another control
        QWhatsThis::leaveWhatsThisMode();
        // The note goes away after the mode has been left, so its absence is polled for.
        QTRY_VERIFY(!ShownNote());
    }
};

ZORVANE_TEST_MAIN(TestHelp)
#include "tst_help.moc"
