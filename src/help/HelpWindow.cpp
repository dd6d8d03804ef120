#include "HelpWindow.h"

#include "HelpPageAccessible.h"
#include "framework/Announcement.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QSet>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kPageRole = Qt::UserRole;
constexpr int kAnchorRole = Qt::UserRole + 1;

QString ReadText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The index keywords a page's head declares, by the anchor of the section they lead to ("" for the
// page's top): <meta name="keywords" content="a, b" data-section="anchor">.
QHash<QString, QStringList> DeclaredKeywords(const QString& html) {
    static const QRegularExpression tag(QStringLiteral("<meta\\b([^>]*)>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression attribute(QStringLiteral("([A-Za-z-]+)\\s*=\\s*\"([^\"]*)\""));
    QHash<QString, QStringList> keywords;
    for (const QRegularExpressionMatch& meta : tag.globalMatch(html)) {
        QHash<QString, QString> attributes;
        for (const QRegularExpressionMatch& pair : attribute.globalMatch(meta.captured(1)))
            attributes.insert(pair.captured(1).toLower(), pair.captured(2));
        if (attributes.value(QStringLiteral("name")).compare(QLatin1String("keywords"), Qt::CaseInsensitive) != 0)
            continue;
        QStringList& list = keywords[attributes.value(QStringLiteral("data-section"))];
        const QString content =
            QTextDocumentFragment::fromHtml(attributes.value(QStringLiteral("content"))).toPlainText();
        for (const QString& keyword : content.split(QLatin1Char(',')))
            if (const QString word = keyword.simplified(); !word.isEmpty())
                list.append(word);
    }
    return keywords;
}

// The words of a text, in lower case: runs of letters and digits.
QStringList Words(const QString& text) {
    static const QRegularExpression word(QStringLiteral("[\\p{L}\\p{N}]+"));
    QStringList words;
    for (const QRegularExpressionMatch& match : word.globalMatch(text))
        words.append(match.captured().toLower());
    return words;
}

// How well a list of words answers a word searched for: 2 for the whole word, 1 for a word it
// begins, 0 for none; the best of the list.
int BestMatch(const QStringList& words, const QString& wanted) {
    int best = 0;
    for (const QString& word : words) {
        if (word == wanted)
            return 2;
        if (word.startsWith(wanted))
            best = 1;
    }
    return best;
}

// The same over a section's text, counting each use, up to a few.
int TextMatches(const QStringList& words, const QString& wanted) {
    constexpr int kEnough = 3;
    int score = 0;
    int uses = 0;
    for (const QString& word : words) {
        if (word == wanted)
            score += 2;
        else if (word.startsWith(wanted))
            score += 1;
        else
            continue;
        if (++uses == kEnough)
            break;
    }
    return score;
}

QString BlockAnchor(const QTextBlock& block) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QStringList names = it.fragment().charFormat().anchorNames();
        if (!names.isEmpty())
            return names.first();
    }
    return {};
}

QWidget* LabelledColumn(const QString& label, QLineEdit* box, QListWidget* list) {
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    auto* caption = new QLabel(label);
    caption->setBuddy(box);
    layout->addWidget(caption);
    layout->addWidget(box);
    layout->addWidget(list);
    return column;
}

} // namespace

CHelpWindow::CHelpWindow(const QString& root, QWidget* parent)
    : QMainWindow(parent), m_strRoot(root), m_pTabs(new QTabWidget), m_pContents(new QTreeWidget),
      m_pIndexBox(new QLineEdit), m_pIndex(new QListWidget), m_pSearchBox(new QLineEdit), m_pResults(new QListWidget),
      m_pBrowser(new CHelpPage) {
    setWindowTitle(QStringLiteral("Zorvane Help"));
    setAccessibleName(QStringLiteral("Zorvane Help"));
    setWindowIcon(QGuiApplication::windowIcon()); // the program's icon, set at start
    // Closing the program's last drawing window must end the program even while help is open.
    setAttribute(Qt::WA_QuitOnClose, false);

    m_pContents->setHeaderHidden(true);
    m_pContents->setAccessibleName(QStringLiteral("Contents"));
    m_pIndexBox->setAccessibleName(QStringLiteral("Index entry"));
    m_pIndex->setAccessibleName(QStringLiteral("Index"));
    m_pSearchBox->setAccessibleName(QStringLiteral("Search for"));
    m_pSearchBox->setClearButtonEnabled(true);
    m_pResults->setAccessibleName(QStringLiteral("Search results"));
    m_pBrowser->setAccessibleName(QStringLiteral("Help page"));
    m_pContents->setWhatsThis(
        QStringLiteral("The pages of the guide and their sections. Return opens the one chosen."));
    m_pIndexBox->setWhatsThis(QStringLiteral("Type the first letters of a subject to narrow the index below."));
    m_pIndex->setWhatsThis(QStringLiteral("The guide's pages and subjects by name. Return opens the one chosen."));
    m_pSearchBox->setWhatsThis(QStringLiteral(
        "Words to find, or their beginnings: the sections holding all of them are listed below, best first."));
    m_pResults->setWhatsThis(QStringLiteral(
        "The sections holding every word searched for, those about it first. Return opens the one chosen."));
    // Long titles wrap rather than being cut off.
    m_pResults->setWordWrap(true);
    m_pIndex->setWordWrap(true);
    m_pBrowser->setWhatsThis(QStringLiteral("The page of the guide. Links open other pages."));
    m_pBrowser->setOpenLinks(true);
    m_pBrowser->setOpenExternalLinks(false);
    // A caret the arrows move, which a screen reader follows line by line, besides Tab between links.
    m_pBrowser->setTextInteractionFlags(Qt::TextBrowserInteraction | Qt::TextSelectableByKeyboard);
    // A page replaced by a link, the contents, the index or the search is said by its title.
    connect(m_pBrowser, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = m_pBrowser->documentTitle();
        if (isVisible() && !title.isEmpty())
            Announcement::Say(this, title);
    });

    m_pTabs->addTab(m_pContents, QStringLiteral("Contents (Alt+C)"));
    m_pTabs->addTab(LabelledColumn(QStringLiteral("&Type the first letters:"), m_pIndexBox, m_pIndex),
                    QStringLiteral("Index (Alt+I)"));
    m_pTabs->addTab(LabelledColumn(QStringLiteral("&Words to find:"), m_pSearchBox, m_pResults),
                    QStringLiteral("Search (Alt+S)"));
    // Each tab's key goes straight to the place to type or choose in it, not to the tab.
    const auto tabKey = [this](const char* keys, QWidget* target) {
        auto* shortcut = new QShortcut(QKeySequence(QString::fromLatin1(keys)), this);
        connect(shortcut, &QShortcut::activated, this, [this, target] {
            m_pTabs->setCurrentIndex(m_pTabs->indexOf(target == m_pContents ? target : target->parentWidget()));
            target->setFocus(Qt::ShortcutFocusReason);
        });
    };
    // Escape and Ctrl+W close the guide, as they close a viewer's window on the desktop.
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)})
        connect(new QShortcut(keys, this), &QShortcut::activated, this, &QWidget::close);
    tabKey("Alt+C", m_pContents);
    tabKey("Alt+I", m_pIndexBox);
    tabKey("Alt+S", m_pSearchBox);
    m_pTabs->setAccessibleName(QStringLiteral("Contents, index and search"));
    m_pTabs->setWhatsThis(QStringLiteral("Three ways to a page: the contents, the index of sections, and a search."));

    // The three tabs stay side by side, none cut off: the pane is never narrower than their row.
    m_pTabs->setUsesScrollButtons(false);

    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->setAccessibleName(QStringLiteral("Ways to a page, and the page"));
    splitter->addWidget(m_pTabs);
    splitter->addWidget(m_pBrowser);
    splitter->setStretchFactor(1, 1);
    splitter->setChildrenCollapsible(false);
    // The page opens with room for the guide's pictures at their own size.
    constexpr int kPageWidth = 780;
    const int ways = std::max(220, m_pTabs->minimumSizeHint().width());
    splitter->setSizes({ways, kPageWidth});
    setCentralWidget(splitter);
    resize(ways + splitter->handleWidth() + kPageWidth, 640);

    const auto openItem = [this](const QString& page, const QString& anchor) {
        if (!page.isEmpty())
            Open(page, anchor);
    };
    connect(m_pContents, &QTreeWidget::itemActivated, this, [openItem](QTreeWidgetItem* item) {
        openItem(item->data(0, kPageRole).toString(), item->data(0, kAnchorRole).toString());
    });
    connect(m_pContents, &QTreeWidget::itemClicked, this, [openItem](QTreeWidgetItem* item) {
        openItem(item->data(0, kPageRole).toString(), item->data(0, kAnchorRole).toString());
    });
    for (QListWidget* list : {m_pIndex, m_pResults}) {
        const auto openListItem = [openItem](QListWidgetItem* item) {
            openItem(item->data(kPageRole).toString(), item->data(kAnchorRole).toString());
        };
        connect(list, &QListWidget::itemActivated, this, openListItem);
        connect(list, &QListWidget::itemClicked, this, openListItem);
    }
    connect(m_pIndexBox, &QLineEdit::textChanged, this, &CHelpWindow::FilterIndex);
    // The list itself is captured, not the window: focus moves while the window's children go.
    connect(qApp, &QApplication::focusChanged, m_pIndex, [index = m_pIndex](QWidget*, QWidget* now) {
        const QList<QListWidgetItem*> chosen = index->selectedItems();
        if (now == index && !chosen.isEmpty() && index->currentItem() != chosen.first())
            index->setCurrentItem(chosen.first());
    });
    // Return in the index box opens the first entry that is left.
    connect(m_pIndexBox, &QLineEdit::returnPressed, this, [this, openItem] {
        for (int i = 0; i < m_pIndex->count(); ++i)
            if (QListWidgetItem* item = m_pIndex->item(i); !item->isHidden()) {
                openItem(item->data(kPageRole).toString(), item->data(kAnchorRole).toString());
                return;
            }
    });
    connect(m_pSearchBox, &QLineEdit::returnPressed, this, [this] { Search(m_pSearchBox->text()); });
    connect(m_pSearchBox, &QLineEdit::textChanged, this, &CHelpWindow::Search);

    LoadGuide();
    ShowTopic({});
}

void CHelpWindow::LoadGuide() {
    const QString list = ReadText(m_strRoot + QStringLiteral("/pages.txt"));
    for (const QString& line : list.split(QLatin1Char('\n'))) {
        const QString page = line.trimmed();
        if (!page.isEmpty() && !page.startsWith(QLatin1Char('#')))
            LoadPage(page);
    }
    FillContents();
    FillIndex();
}

void CHelpWindow::LoadPage(const QString& page) {
    const QString html = ReadText(m_strRoot + QLatin1Char('/') + page);
    if (html.isEmpty())
        return;
    QTextDocument document;
    document.setHtml(html);
    QHash<QString, QStringList> keywords = DeclaredKeywords(html);
    SSection top;
    top.page = page;
    top.title = document.metaInformation(QTextDocument::DocumentTitle);
    top.keywords = keywords.take(QString());
    QList<SSection> sections;
    SSection* current = &top;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        const QString text = block.text().simplified();
        if (level == 1 && top.title.isEmpty())
            top.title = text;
        if (level >= 2 && level <= 3) {
            current = &sections.emplace_back();
            current->page = page;
            current->anchor = BlockAnchor(block);
            current->title = text;
            current->level = level;
            current->keywords = keywords.take(current->anchor);
            continue;
        }
        current->textWords.append(Words(text));
    }
    if (top.title.isEmpty())
        top.title = page;
    // Keywords for a section the page does not have lead to its top.
    for (const QStringList& rest : std::as_const(keywords))
        top.keywords.append(rest);
    sections.prepend(top);
    for (SSection& section : sections) {
        section.titleWords = Words(section.title);
        section.keywordWords = Words(section.keywords.join(QLatin1Char(' ')));
    }
    m_sections.append(sections);
}

void CHelpWindow::FillContents() {
    m_pContents->clear();
    QTreeWidgetItem* pageItem = nullptr;
    QTreeWidgetItem* sectionItem = nullptr;
    for (const SSection& section : m_sections) {
        QTreeWidgetItem* item = nullptr;
        if (section.level == 1 || !pageItem)
            item = pageItem = new QTreeWidgetItem(m_pContents);
        else if (section.level == 2 || !sectionItem)
            item = sectionItem = new QTreeWidgetItem(pageItem);
        else
            item = new QTreeWidgetItem(sectionItem);
        if (section.level == 1)
            sectionItem = nullptr;
        item->setText(0, section.title);
        item->setData(0, kPageRole, section.page);
        item->setData(0, kAnchorRole, section.anchor);
    }
}

void CHelpWindow::FillIndex() {
    m_pIndex->clear();
    // The entries: every page by its title and every keyword, each place once under each name.
    struct SEntry {
        QString text;
        const SSection* section;
    };
    QList<SEntry> entries;
    QSet<QString> seen;
    QHash<QString, int> places; // how many places go by a name, in lower case
    const auto add = [&](const QString& text, const SSection& section) {
        const QString name = text.toLower();
        const QString place = name + QLatin1Char('\n') + section.page + QLatin1Char('#') + section.anchor;
        if (seen.contains(place))
            return;
        seen.insert(place);
        ++places[name];
        entries.append({text, &section});
    };
    for (const SSection& section : m_sections) {
        if (section.level == 1)
            add(section.title, section);
        for (const QString& keyword : section.keywords)
            add(keyword, section);
    }
    // A name of several places says which each is.
    for (SEntry& entry : entries)
        if (places.value(entry.text.toLower()) > 1)
            entry.text = QStringLiteral("%1 (%2)").arg(entry.text, entry.section->title);
    std::stable_sort(entries.begin(), entries.end(), [](const SEntry& a, const SEntry& b) {
        return QString::compare(a.text, b.text, Qt::CaseInsensitive) < 0;
    });
    for (const SEntry& entry : std::as_const(entries)) {
        auto* item = new QListWidgetItem(entry.text, m_pIndex);
        item->setData(kPageRole, entry.section->page);
        item->setData(kAnchorRole, entry.section->anchor);
    }
}

void CHelpWindow::FilterIndex(const QString& text) {
    if (m_pIndexBox->text() != text)
        m_pIndexBox->setText(text); // comes back here through textChanged
    const QString wanted = text.trimmed();
    QListWidgetItem* first = nullptr;
    for (int i = 0; i < m_pIndex->count(); ++i) {
        QListWidgetItem* item = m_pIndex->item(i);
        const bool shown = item->text().startsWith(wanted, Qt::CaseInsensitive);
        item->setHidden(!shown);
        if (shown && !first)
            first = item;
    }
    if (!first)
        return;
    // A list tells assistive technology of its new current item as a focus move, so while the typing
    // goes on in the box the entry is only selected; the list's focus lands on it when it comes.
    if (m_pIndex->hasFocus()) {
        m_pIndex->setCurrentItem(first);
        return;
    }
    QItemSelectionModel* selection = m_pIndex->selectionModel();
    const QModelIndex index = m_pIndex->model()->index(m_pIndex->row(first), 0);
    selection->clearCurrentIndex();
    selection->select(index, QItemSelectionModel::ClearAndSelect);
}

void CHelpWindow::Search(const QString& words) {
    if (m_pSearchBox->text() != words)
        m_pSearchBox->setText(words); // comes back here through textChanged
    m_pResults->clear();
    const QStringList wanted = Words(words);
    if (wanted.isEmpty())
        return;
    // Every word must be in the section, whole or as the beginning of one of its words. The heading
    // weighs most, then the keywords, then each use in the text.
    struct SResult {
        int score;
        QString label;
        const SSection* section;
    };
    QList<SResult> results;
    QString pageTitle;
    for (const SSection& section : m_sections) {
        if (section.level == 1)
            pageTitle = section.title;
        int score = 0;
        bool all = true;
        for (const QString& word : wanted) {
            const int found = 5 * BestMatch(section.titleWords, word) + 3 * BestMatch(section.keywordWords, word) +
                              TextMatches(section.textWords, word);
            if (found == 0) {
                all = false;
                break;
            }
            score += found;
        }
        if (!all)
            continue;
        const QString label = section.level == 1 ? section.title : pageTitle + QStringLiteral(": ") + section.title;
        results.append({score, label, &section});
    }
    std::stable_sort(results.begin(), results.end(),
                     [](const SResult& a, const SResult& b) { return a.score > b.score; });
    for (const SResult& result : std::as_const(results)) {
        auto* item = new QListWidgetItem(result.label, m_pResults);
        item->setToolTip(result.label);
        item->setData(kPageRole, result.section->page);
        item->setData(kAnchorRole, result.section->anchor);
    }
    if (m_pResults->count() == 0)
        new QListWidgetItem(QStringLiteral("No page holds these words."), m_pResults);
}

void CHelpWindow::ShowTopic(const QString& topic) {
    if (!HasGuide()) {
        ShowMissingGuide();
        return;
    }
    if (HasTopic(topic))
        Open(topic.section(QLatin1Char('#'), 0, 0), topic.section(QLatin1Char('#'), 1));
    else
        Open(m_sections.first().page, {});
}

bool CHelpWindow::HasTopic(const QString& topic) const {
    const QString page = topic.section(QLatin1Char('#'), 0, 0);
    const QString anchor = topic.section(QLatin1Char('#'), 1);
    return std::any_of(m_sections.cbegin(), m_sections.cend(), [&](const SSection& section) {
        return section.page == page && (anchor.isEmpty() || section.anchor == anchor);
    });
}

QString CHelpWindow::CurrentTopic() const {
    const QUrl source = m_pBrowser->source();
    if (source.isEmpty())
        return {};
    const QString page = source.fileName();
    return source.hasFragment() ? page + QLatin1Char('#') + source.fragment() : page;
}

void CHelpWindow::Open(const QString& page, const QString& anchor) { m_pBrowser->setSource(UrlOf(page, anchor)); }

QUrl CHelpWindow::UrlOf(const QString& page, const QString& anchor) const {
    // Resource folders (":/help") are read through the "qrc" scheme, so the pages' pictures load too.
    QUrl url = m_strRoot.startsWith(QLatin1Char(':'))
                   ? QUrl(QStringLiteral("qrc") + m_strRoot + QLatin1Char('/') + page)
                   : QUrl::fromLocalFile(m_strRoot + QLatin1Char('/') + page);
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    return url;
}

void CHelpWindow::ShowMissingGuide() {
    m_pBrowser->setHtml(
        QStringLiteral("<h1>Help is not installed</h1>"
                       "<p>Zorvane could not find its guide in <code>%1</code>. The guide is built into the "
                       "program; this copy of Zorvane was built without it.</p>"
                       "<p>Shift+F1 still explains any control you click next, and the README that comes "
                       "with Zorvane describes every command.</p>")
            .arg(m_strRoot.toHtmlEscaped()));
}
