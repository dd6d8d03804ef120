#pragma once

#include <QList>
#include <QMainWindow>
#include <QString>
#include <QUrl>

class QLineEdit;
class QListWidget;
class QTabWidget;
class QTextBrowser;
class QTreeWidget;

// Zorvane's help window: the guide's pages in a browser of their own, with the contents, an index
// of the pages and the keywords they declare, and a search over the pages' words. The pages are read
// from a folder (the program's resources unless told otherwise); a folder without the guide gives a
// page that says so.
//
// A page declares its index keywords in its head, one tag per place it is the answer for:
//   <meta name="keywords" content="eraser, rubber" data-section="eraser">
// where data-section names a section's anchor; without it the keywords lead to the page's top.
class CHelpWindow : public QMainWindow {
    Q_OBJECT
public:
    // root: the folder holding "pages.txt" (the pages in reading order) and the pages it names.
    explicit CHelpWindow(const QString& root, QWidget* parent = nullptr);

    // Shows a page of the guide ("file.html" or "file.html#section"); an empty topic, or one the
    // guide does not have, shows the contents page.
    void ShowTopic(const QString& topic);
    // True when the guide has that page and, if the topic names one, that section.
    bool HasTopic(const QString& topic) const;
    // False when the folder holds no guide and the window shows the page that says so.
    bool HasGuide() const { return !m_sections.isEmpty(); }
    // The page now shown, relative to the guide's folder ("file.html#section").
    QString CurrentTopic() const;

    // Shows the index entries beginning with text and the search results for words, as typing
    // into the two boxes does.
    void FilterIndex(const QString& text);
    void Search(const QString& words);

    QTextBrowser* Browser() const { return m_pBrowser; }
    QTreeWidget* Contents() const { return m_pContents; }
    QListWidget* Index() const { return m_pIndex; }
    QListWidget* Results() const { return m_pResults; }

private:
    // One heading of the guide with the text under it, for the contents, the index and the search.
    struct SSection {
        QString page;         // file name in the guide's folder
        QString anchor;       // empty: the page's top
        QString title;        // heading text
        int level = 1;        // 1: the page itself, 2 and 3: its sections
        QStringList keywords; // declared by its page for the index
        // For the search, in lower case, taken once as the page is read: the words of the heading,
        // of the keywords and of the text under the heading.
        QStringList titleWords;
        QStringList keywordWords;
        QStringList textWords;
    };

    void LoadGuide();
    void LoadPage(const QString& page);
    void FillContents();
    void FillIndex();
    void ShowMissingGuide();
    void Open(const QString& page, const QString& anchor);
    QUrl UrlOf(const QString& page, const QString& anchor) const;

    QString m_strRoot;
    QList<SSection> m_sections;
    QTabWidget* m_pTabs;
    QTreeWidget* m_pContents;
    QLineEdit* m_pIndexBox;
    QListWidget* m_pIndex;
    QLineEdit* m_pSearchBox;
    QListWidget* m_pResults;
    QTextBrowser* m_pBrowser;
};
