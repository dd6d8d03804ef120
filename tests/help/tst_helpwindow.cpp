/*
 * Drives a help window over a small guide written to a temporary folder and checks what its
 * contents tree, index, search list, page and accessibility interfaces report. The guide is
 * written once, before the first test, and the tests then only read it. Two tests go through the
 * Help functions, which keep one window between calls; the others build a CHelpWindow of their own
 * on the guide's folder. After every test that kept window is closed and the guide folder put
 * back. The expected lists, topics and offsets follow from the guide's text, so editing a page
 * means editing them too.
 */
#include "TestEnv.h"
#include "help/Help.h"
#include "help/HelpWindow.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTreeWidget>

namespace {

// QVERIFY and QCOMPARE return from the function they stand in, so a failure here is recorded but
// the caller goes on. The file is closed, and its buffered text written out, when the QFile goes
// out of scope.
void WriteFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(text), text.size());
}

// A guide of two small pages, the second with two sections, each declaring its index keywords.
void WriteGuide(const QString& folder) {
    // No file is written for missing.html, and the first line is marked with #. The contents test
    // expects two entries from these four lines, so neither of those may become a page.
    WriteFile(folder + QStringLiteral("/pages.txt"), "# reading order\nhome.html\ntools.html\nmissing.html\n");
    // The keywords hold "start" twice, in different case, and the index has to show it once. The
    // first link changes to bold in the middle, which gives it two runs of text. The picture's
    // alternative text has a double space and a line break, which are expected to read as single
    // spaces.
    WriteFile(folder + QStringLiteral("/home.html"),
              "<html><head><title>Home</title><meta name=\"keywords\" content=\"start, eraser, Start\"></head>"
              "<body><h1>Home</h1><p>Start here, with <a href=\"tools.html\">the "
              "<b>tools</b></a> and <a href=\"tools.html#eraser\">the eraser</a>.</p>"
              "<p>Look: <img src=\"ball.png\" alt=\"A  red\nball\"> then onwards.</p></body></html>");
    // The data-section value names the anchor that the keywords belong to. The second keyword line
    // has its attributes in the other order, blanks around a word and an empty entry between two
    // commas; the index expects just "eraser" and "rubber" from it.
    WriteFile(folder + QStringLiteral("/tools.html"),
              "<html><head><title>Tools</title>"
              "<meta name=\"keywords\" content=\"pen, stamping\" data-section=\"pen\">"
              "<meta data-section=\"eraser\" name=\"keywords\" content=\" eraser ,, rubber\">"
              "</head><body><h1>Tools</h1>"
              "<h2><a name=\"pen\">The pen</a></h2><p>Stamps a character into a cell.</p>"
              "<h2><a name=\"eraser\">The eraser</a></h2><p>Clears a cell of every character.</p>"
              "</body></html>");
}

// Finds the field by the name a screen reader would say, so the tests that use it also fail when
// that name changes. The result is null when no field has the name, and callers check for that
// first.
QLineEdit* BoxNamed(const CHelpWindow& window, const QString& name) {
    for (QLineEdit* box : window.findChildren<QLineEdit*>())
        if (box->accessibleName() == name)
            return box;
    return nullptr;
}

// Leaves out hidden rows, so a list that narrows by hiding its rows and one that is filled anew
// are compared in the same way. The order of the rows is kept, since the tests check sorting and
// ranking with it.
QStringList VisibleTexts(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        if (!list->item(i)->isHidden())
            texts.append(list->item(i)->text());
    return texts;
}

} // namespace

class TestHelpWindow : public QObject {
    Q_OBJECT
    QTemporaryDir m_guide;

private slots:
    void initTestCase() {
        QVERIFY(m_guide.isValid());
        WriteGuide(m_guide.path());
    }
    // QtTest calls this after every test and data row, failed ones included, so a window or folder
    // left behind by the Help functions cannot reach the next test.
    void cleanup() {
        Help::CloseWindow();
        Help::SetGuideFolder(QStringLiteral(":/help"));
    }

    void contentsFollowThePagesAndTheirSections() {
        CHelpWindow window(m_guide.path());
        QVERIFY(window.HasGuide());
        // A page named in the list but absent is left out.
        QCOMPARE(window.Contents()->topLevelItemCount(), 2);
        // The entry's text is the page's title, not its file name.
        QCOMPARE(window.Contents()->topLevelItem(0)->text(0), QStringLiteral("Home"));
        QTreeWidgetItem* tools = window.Contents()->topLevelItem(1);
        QCOMPARE(tools->text(0), QStringLiteral("Tools"));
        // The children are the headings with an anchor, "The pen" and "The eraser" in page order.
        // The heading "Tools" at the top of the page gives no child of its own.
        QCOMPARE(tools->childCount(), 2);
        QCOMPARE(tools->child(1)->text(0), QStringLiteral("The eraser"));
        // Nothing has been chosen yet, so this is the page a new window starts on: the first in
        // the reading order.
        QCOMPARE(window.CurrentTopic(), QStringLiteral("home.html"));
        // Qt's signals are public, so the test can send the activation itself and need not depend
        // on which click or key the platform's style takes for one.
        emit window.Contents()->itemActivated(tools->child(1), 0);
        QCOMPARE(window.CurrentTopic(), QStringLiteral("tools.html#eraser"));
    }

    void topics_data() {
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QString>("shown");
        QTest::newRow("page") << "tools.html"
                              << "tools.html";
        QTest::newRow("section") << "tools.html#pen"
                                 << "tools.html#pen";
        QTest::newRow("empty: the contents") << ""
                                             << "home.html";
        QTest::newRow("unknown page") << "nowhere.html#pen"
                                      << "home.html";
        // The page exists but has no such anchor. The window is expected to fall back to the first
        // page, not to the top of tools.html.
        QTest::newRow("unknown section") << "tools.html#brush"
                                         << "home.html";
    }
    void topics() {
        QFETCH(QString, topic);
        QFETCH(QString, shown);
        CHelpWindow window(m_guide.path());
        window.ShowTopic(topic);
        QCOMPARE(window.CurrentTopic(), shown);
    }

    // The order ignores case: "Home" stands between "eraser" and "pen", and "Tools" comes last.
    // "eraser" is declared by the Home page and by the eraser section, so it gives two entries
    // with the place in brackets, while "pen" has one place and no brackets.
    void indexNarrowsAsYouType_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("entries");
        // The pages' titles and their keywords, each once; a keyword of two places names both.
        QTest::newRow("nothing typed: all, by name")
            << "" << QStringList{"eraser (Home)", "eraser (The eraser)", "Home", "pen", "rubber", "stamping", "start",
                                 "Tools"};
        QTest::newRow("first letters, either case") << "ST" << QStringList{"stamping", "start"};
        // The headings "The pen" and "The eraser" begin with these letters, so they would show up
        // here if headings were entries.
        QTest::newRow("a section's heading is not an entry") << "the" << QStringList{};
        QTest::newRow("no entry") << "x" << QStringList{};
    }
    void indexNarrowsAsYouType() {
        QFETCH(QString, typed);
        QFETCH(QStringList, entries);
        CHelpWindow window(m_guide.path());
        window.FilterIndex(typed);
        QCOMPARE(VisibleTexts(window.Index()), entries);
    }

    void returnInTheIndexOpensTheFirstEntryLeft() {
        CHelpWindow window(m_guide.path());
        QLineEdit* box = BoxNamed(window, QStringLiteral("Index entry"));
        QVERIFY(box);
        // Typing into the box tests its connection to the list as well as the filter. "rub" leaves
        // the one entry "rubber", a keyword of the eraser section, and Return has to open that
        // section.
        QTest::keyClicks(box, QStringLiteral("rub"));
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(window.CurrentTopic(), QStringLiteral("tools.html#eraser"));
    }

    void searchFindsSectionsHoldingEveryWord_data() {
        QTest::addColumn<QString>("words");
        QTest::addColumn<QStringList>("results");
        // A result reads as the page's title, a colon and the section's heading. Text above the
        // first section belongs to the page itself, and its result is the title alone.
        QTest::newRow("one section") << "stamps" << QStringList{"Tools: The pen"};
        QTest::newRow("two sections, either case") << "CELL" << QStringList{"Tools: The pen", "Tools: The eraser"};
        // Both sections hold "cell", but "every" stands in the eraser's text alone.
        QTest::newRow("every word must be there") << "cell every" << QStringList{"Tools: The eraser"};
        QTest::newRow("a page's own text") << "start" << QStringList{"Home"};
        QTest::newRow("the beginning of a word") << "stam" << QStringList{"Tools: The pen"};
        // "Clears" holds these letters after its first two, so a plain substring search would find
        // the eraser section. The message for no hits is a row of the list, not a label beside it.
        QTest::newRow("never the middle of a word") << "ear" << QStringList{"No page holds these words."};
        // Home comes first in the reading order and has the word in its text and its keywords, yet
        // the section with the word in its heading is listed before it.
        QTest::newRow("a heading's word ranks first") << "eraser" << QStringList{"Tools: The eraser", "Home"};
        QTest::newRow("a keyword counts as the heading's") << "rubber" << QStringList{"Tools: The eraser"};
        QTest::newRow("nothing") << "brush" << QStringList{"No page holds these words."};
        // Blanks hold no word to look for, so the list stays empty and the message for no hits is
        // not shown either.
        QTest::newRow("no words") << "  " << QStringList{};
    }
    void searchFindsSectionsHoldingEveryWord() {
        QFETCH(QString, words);
        QFETCH(QStringList, results);
        CHelpWindow window(m_guide.path());
        window.Search(words);
        QCOMPARE(VisibleTexts(window.Results()), results);
    }

    void aResultOpensItsSection() {
        CHelpWindow window(m_guide.path());
        QLineEdit* box = BoxNamed(window, QStringLiteral("Search for"));
        QVERIFY(box);
        QTest::keyClicks(box, QStringLiteral("every"));
        // The count is compared straight after the keys with no wait in between, so the search has
        // to run as the text changes. One row could also be the message for no hits; the topic
        // checked below tells the two apart.
        QCOMPARE(window.Results()->count(), 1);
        emit window.Results()->itemActivated(window.Results()->item(0));
        QCOMPARE(window.CurrentTopic(), QStringLiteral("tools.html#eraser"));
    }

    void aFolderWithoutTheGuideShowsAPageSayingSo() {
        QTemporaryDir empty;
        // The folder has to be set before the topics are opened, because the window then made
        // reads its guide from there. The page shown must name this folder, so the user learns
        // where the guide was looked for.
        Help::SetGuideFolder(empty.path());
        Help::OpenHelpTopics();
        CHelpWindow* window = Help::Window();
        QVERIFY(window);
        QVERIFY(!window->HasGuide());
        QVERIFY(window->isVisible());
        QVERIFY(window->Browser()->toPlainText().contains(QStringLiteral("Help is not installed")));
        QVERIFY(window->Browser()->toPlainText().contains(empty.path()));
    }

    // For assistive technology the window is a frame, its page a document with the page's text
    // whose children are the page's links; pressing one follows it.
    void pageIsADocumentWithLinksToFollow() {
        CHelpWindow window(m_guide.path());
        window.show();
        // Qt keeps these interfaces in a cache of its own, so the test does not delete them.
        QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(&window);
        QCOMPARE(frame->role(), QAccessible::Window);
        QAccessibleInterface* page = QAccessible::queryAccessibleInterface(window.Browser());
        QCOMPARE(page->role(), QAccessible::Document);
        QVERIFY(page->textInterface());
        // An end of -1 asks for the text up to its end. Paragraphs are parted by a line break, and
        // the link's words stand in the text like any others.
        QVERIFY(page->textInterface()->text(0, -1).startsWith(QStringLiteral("Home\nStart here, with the tools")));
        QCOMPARE(page->childCount(), 2);
        QStringList links;
        for (int i = 0; i < page->childCount(); ++i) {
            QAccessibleInterface* link = page->child(i);
            QVERIFY(link && link->isValid());
            QCOMPARE(link->role(), QAccessible::Link);
            // Parent, child and index have to agree, and the parent has to be the very same
            // interface, because assistive technology walks the tree in both directions.
            QCOMPARE(link->parent(), page);
            QCOMPARE(page->indexOfChild(link), i);
            QVERIFY(QAccessible::uniqueId(link) != 0);
            links.append(link->text(QAccessible::Name));
        }
        // A link whose words change format on the way is still one link.
        QCOMPARE(links, (QStringList{"the tools", "the eraser"}));
        // Child 1 is the link to the eraser section, so following it has to change both the page
        // and the section.
        QAccessibleActionInterface* follow = page->child(1)->actionInterface();
        QVERIFY(follow);
        follow->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(window.CurrentTopic(), QStringLiteral("tools.html#eraser"));
        // The new page's links replace the old ones: this page has none.
        QCOMPARE(page->childCount(), 0);
    }

    // A picture reads as its alternative text, and the caret's offsets count its words: what a screen
    // reader asks for by offset and where the browser's caret stands agree on both sides of it.
    void aPictureReadsAsItsAlternativeText() {
        CHelpWindow window(m_guide.path());
        window.show();
        QTextBrowser* browser = window.Browser();
        QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(browser)->textInterface();
        // The document stores the picture as one character, while this interface gives "Picture: A
        // red ball", 19 characters, in its place. Offsets after the picture are therefore 18
        // larger than the positions in the document.
        const QString all = text->text(0, -1);
        const QString line = QStringLiteral("Look: Picture: A red ball then onwards.");
        const int at = int(all.indexOf(line));
        QVERIFY2(at >= 0, qPrintable(all));
        QCOMPARE(text->characterCount(), all.size());
        // "Look: " has 6 characters and "Look: Picture: A red ball" has 25, so the picture's words
        // run from at + 6 up to, but not including, at + 25.
        const int picture = at + int(QStringLiteral("Look: ").size());
        const int after = at + int(QStringLiteral("Look: Picture: A red ball").size());
        int start = 0;
        int end = 0;
        QCOMPARE(text->textAtOffset(after, QAccessible::LineBoundary, &start, &end).trimmed(), line);
        // The arrow passes the picture in one step, its words in one move of the caret.
        text->setCursorPosition(picture);
        // The caret's position in the document has to lie just before the picture's single
        // character, although the interface was given an offset in its own longer text.
        QCOMPARE(browser->document()->characterAt(browser->textCursor().position()), QChar::ObjectReplacementCharacter);
        browser->setFocus();
        QTest::keyClick(browser, Qt::Key_Right);
        QCOMPARE(text->cursorPosition(), after);
        QCOMPARE(text->text(after, after + 5), QStringLiteral(" then"));
        // The caret stands before the blank that follows the picture, so the "t" of "then" is one
        // position further on.
        QCOMPARE(browser->document()->characterAt(browser->textCursor().position() + 1), QLatin1Char('t'));
        // An offset within the picture's words is the picture's place.
        text->setCursorPosition(picture + 4);
        QCOMPARE(text->cursorPosition(), picture);
        // A selection over the picture gives its words.
        text->setSelection(0, at, after);
        text->selection(0, &start, &end);
        QCOMPARE(text->text(start, end), QStringLiteral("Look: Picture: A red ball"));
    }

    // While the typing goes on in the box, the first entry left is selected but not the list's current
    // item (a list tells of its current item as a focus move); the focus lands on it in the list.
    void indexFocusLandsOnTheSelectedEntry() {
        CHelpWindow window(m_guide.path());
        window.show();
        // Alt shortcuts and keyboard focus need an active window, so the test makes this one
        // active and waits until it is.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window, Qt::Key_I, Qt::AltModifier);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("st"));
        QListWidget* index = window.Index();
        // "st" leaves "stamping" and "start", and the first of them is the one selected.
        QCOMPARE(index->selectedItems().size(), 1);
        QCOMPARE(index->selectedItems().first()->text(), QStringLiteral("stamping"));
        QVERIFY(!index->currentIndex().isValid());
        index->setFocus(Qt::TabFocusReason);
        // The current item may be set only after the focus event has been handled, so this polls
        // with the event loop running.
        QTRY_VERIFY(index->currentItem());
        QCOMPARE(index->currentItem()->text(), QStringLiteral("stamping"));
        QVERIFY(index->currentItem()->isSelected());
    }

    // A page replaced by a link, an entry or a result is said by its title, as a notification; the
    // arrows move a caret on the page.
    void aNewPageIsAnnouncedByItsTitle() {
        CHelpWindow window(m_guide.path());
        window.show();
        QAccessibleInterface* page = QAccessible::queryAccessibleInterface(window.Browser());
        page->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(window.CurrentTopic(), QStringLiteral("tools.html"));
        // Collects the names of the window's visible widgets whose accessible role is a
        // notification. Comparing the whole list also shows that nothing else is being announced.
        const auto said = [&window] {
            QStringList names;
            for (QWidget* w : window.findChildren<QWidget*>())
                if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
                    iface->role() == QAccessible::Notification && w->isVisible())
                    names.append(iface->text(QAccessible::Name));
            return names;
        };
        QCOMPARE(said(), QStringList{QStringLiteral("Tools")});
        QVERIFY(window.Browser()->textInteractionFlags() & Qt::TextSelectableByKeyboard);
        window.Browser()->setFocus();
        // The caret's place is noted after the browser has the focus, so the difference below
        // comes from the arrow key alone.
        const int before = window.Browser()->textCursor().position();
        QTest::keyClick(window.Browser(), Qt::Key_Down);
        QVERIFY(window.Browser()->textCursor().position() > before);
    }

    // Alt+C, Alt+I and Alt+S go to the place to choose or type in each tab, ready for the keys.
    void tabKeysGoToTheirFields_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("field");
        QTest::newRow("index") << int(Qt::Key_I) << "Index entry";
        QTest::newRow("search") << int(Qt::Key_S) << "Search for";
        QTest::newRow("contents") << int(Qt::Key_C) << "Contents";
    }
    void tabKeysGoToTheirFields() {
        QFETCH(int, key);
        QFETCH(QString, field);
        CHelpWindow window(m_guide.path());
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The focus starts on the page, so finding it on the named field afterwards shows that the
        // shortcut moved it.
        window.Browser()->setFocus();
        QTest::keyClick(&window, Qt::Key(key), Qt::AltModifier);
        QVERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->accessibleName(), field);
        if (field == QLatin1String("Index entry")) {
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("rub"));
            QCOMPARE(VisibleTexts(window.Index()).value(0), QStringLiteral("rubber"));
        }
    }

    void opensOnceAndIsRaisedLater() {
        Help::SetGuideFolder(m_guide.path());
        Help::ShowTopic(QStringLiteral("tools.html#pen"));
        // A QPointer turns null when its object is deleted, so the checks after closing fail if
        // closing destroys the window instead of hiding it.
        QPointer<CHelpWindow> first = Help::Window();
        QVERIFY(first && first->isVisible());
        // A window of its own: no parent, and closing it does not end the program.
        QVERIFY(first->isWindow());
        QVERIFY(!first->parentWidget());
        QVERIFY(!first->testAttribute(Qt::WA_QuitOnClose));
        // Minimized and then closed, the window has to be both shown and restored by the next
        // call. That call also leaves the pen section for the first page.
        first->showMinimized();
        first->close();
        Help::OpenHelpTopics();
        QCOMPARE(Help::Window(), first.data());
        QVERIFY(first->isVisible());
        QVERIFY(!first->isMinimized());
        QCOMPARE(first->CurrentTopic(), QStringLiteral("home.html"));
        // The top-level widgets include hidden ones, so a second window that was made but not
        // shown would be counted too.
        int windows = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            windows += qobject_cast<CHelpWindow*>(w) ? 1 : 0;
        QCOMPARE(windows, 1);
    }
};

ZORVANE_TEST_MAIN(TestHelpWindow)
#include "tst_helpwindow.moc"
