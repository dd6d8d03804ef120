/*
 * Presents a help page to assistive technology as a document whose text reads pictures by their
 * words and whose children are its links. CHelpPage keeps a CParts, which walks the document on
 * first request, registers one CLinkAccessible per link and builds the read text; a change of
 * document or source drops all of it, so the next request builds anew. PageFactory gives Qt a
 * CHelpPageAccessible for such a page, and that answers from the same lists. Offsets from outside
 * count the read text, while QTextCursor counts the document, so they pass through
 * DocumentPosition on the way in and ReadOffset on the way out.
 */
#include "HelpPageAccessible.h"

#include <QAccessibleActionInterface>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {

// One link of the page: its text and where it leads. It has no object of its own; the page's
// list (CHelpPage::CParts) registers it with the accessibility cache and removes it with the page.
class CLinkAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // The range is in document positions, not read-text offsets, and end is one past the link's
    // last character.
    CLinkAccessible(QTextBrowser* page, int start, int end, QString href, QString text)
        : m_page(page), m_start(start), m_end(end), m_href(std::move(href)), m_text(std::move(text)) {}

    // The guarded pointer turns null when the page is destroyed, so an interface still held by a
    // client then reports itself invalid; the methods that need the page test the same pointer.
    bool isValid() const override { return !m_page.isNull(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_page ? m_page->window()->windowHandle() : nullptr; }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation) const override {
        return {};
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_page.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        switch (t) {
        case QAccessible::Name: return m_text;
        case QAccessible::Value: return Target().toString();
        default: return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    // The cursor rectangles are in viewport coordinates and are mapped to the screen at the end.
    // With both ends on one line the area spans from the start caret to the end caret; a link that
    // wraps gives just the caret's rectangle at its start, as a union would also cover text
    // outside the link.
    QRect rect() const override {
        if (!m_page)
            return {};
        QTextCursor cursor(m_page->document());
        cursor.setPosition(m_start);
        const QRect first = m_page->cursorRect(cursor);
        cursor.setPosition(m_end);
        const QRect last = m_page->cursorRect(cursor);
        const QRect area = first.top() == last.top() ? first.united(last) : first;
        return QRect(m_page->viewport()->mapToGlobal(area.topLeft()), area.size());
    }
    QAccessible::Role role() const override { return QAccessible::Link; }
    QAccessible::State state() const override {
        QAccessible::State st;
        st.focusable = true;
        st.linked = true;
        if (!m_page || !m_page->isVisible())
            st.invisible = true;
        return st;
    }
    // The cast is needed before the pointer becomes void*: with two base classes, the action
    // interface lies at another address than the object itself.
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    QString localizedActionDescription(const QString&) const override { return QStringLiteral("Follows the link"); }
    // Following the link changes the page, which makes CParts drop its links and so can delete
    // this object during setSource. Nothing after that call may touch a member.
    void doAction(const QString& actionName) override {
        if (actionName == pressAction() && m_page)
            m_page->setSource(Target());
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // Resolved at each call against the page shown: on "qrc:/help/a.html", the href "b.html#new"
    // gives "qrc:/help/b.html#new".
    QUrl Target() const { return m_page ? m_page->source().resolved(QUrl(m_href)) : QUrl(); }

    QPointer<QTextBrowser> m_page;
    int m_start;
    int m_end;
    QString m_href;
    QString m_text;
};

} // namespace

// The links and pictures of the page now shown, made when first asked for and dropped when the
// page changes.
class CHelpPage::CParts : public QObject {
public:
    explicit CParts(QTextBrowser* page) : QObject(page), m_page(page) {
        // Positions and texts hold for one state of the document, so any change of its contents
        // discards them.
        connect(page->document(), &QTextDocument::contentsChanged, this, &CParts::Drop);
        connect(page, &QTextBrowser::sourceChanged, this, [this] {
            // Dropped before the event goes out, so that a client that answers it by asking for
            // the children gets those of the new page.
            Drop();
            if (QAccessible::isActive()) {
                QAccessibleEvent reorder(m_page, QAccessible::ObjectReorder);
                QAccessible::updateAccessibility(&reorder);
            }
        });
    }
    // The page deletes this object as its child, when the browser part of the page is already
    // gone; Drop therefore keeps to the lists and the accessibility cache and leaves m_page alone.
    ~CParts() override { Drop(); }

    const QList<QAccessible::Id>& Links() {
        if (!m_bMade)
            Make();
        return m_links;
    }

    const QString& ReadText() {
        if (!m_bMade)
            Make();
        return m_readText;
    }

    // Each picture before the position adds its words less the one character it takes in the
    // document. With "Picture: Map" (12 characters) at position 5, position 5 stays 5 and position
    // 6 becomes 6 + 11 = 17.
    int ReadOffset(int position) {
        if (!m_bMade)
            Make();
        int offset = position;
        for (const SPicture& picture : std::as_const(m_pictures)) {
            if (picture.position >= position)
                break;
            offset += int(picture.text.size()) - 1;
        }
        return offset;
    }

    // The inverse of ReadOffset. With the same 12 characters at position 5, offsets 5 to 16 all
    // give 5, and offset 17 gives 17 - 11 = 6.
    int DocumentPosition(int offset) {
        if (!m_bMade)
            Make();
        int shift = 0; // how much longer the read text is than the document before the picture
        for (const SPicture& picture : std::as_const(m_pictures)) {
            const int start = picture.position + shift;
            if (offset < start)
                break;
            if (offset < start + int(picture.text.size()))
                return picture.position;
            shift += int(picture.text.size()) - 1;
        }
        return offset - shift;
    }

private:
    // A picture of the page: its place in the document and the words read in its place.
    struct SPicture {
        int position;
        QString text;
    };

    // Appends to the lists, so it may run only when they are empty: at first use or after Drop.
    void Make() {
        m_bMade = true;
        const QTextDocument* document = m_page->document();
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                const QTextCharFormat format = fragment.charFormat();
                if (format.isImageFormat()) {
                    const QString alt = format.stringProperty(QTextFormat::ImageAltText).simplified();
                    const QString text = alt.isEmpty() ? QStringLiteral("Picture") : QStringLiteral("Picture: ") + alt;
                    // Equal pictures side by side can share one fragment, one character each, so
                    // every character gets its own entry.
                    for (int i = 0; i < fragment.length(); ++i)
                        m_pictures.append({fragment.position() + i, text});
                    continue;
                }
                if (!format.isAnchor() || format.anchorHref().isEmpty())
                    continue;
                const int start = fragment.position();
                const int end = start + fragment.length();
                // A link whose text changes format on the way is one link, not several.
                if (m_last && m_lastHref == format.anchorHref() && m_lastEnd == start) {
                    // The joined text is passed on with its spaces as they were; simplifying each
                    // piece first would run words together where the format changes.
                    Replace(m_lastStart, end, format.anchorHref(), m_lastText + fragment.text());
                    continue;
                }
                Add(start, end, format.anchorHref(), fragment.text());
            }
        }
        // The selection has one character for each document position, which lets a picture's
        // position serve as an index into it.
        QTextCursor cursor(m_page->document());
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        // Paragraphs end in LF for assistive technology, not in the editor's separators.
        m_readText = cursor.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        // From the last picture to the first: a replacement lengthens the text behind it, and the
        // positions of the earlier pictures must still fit.
        for (auto it = m_pictures.crbegin(); it != m_pictures.crend(); ++it)
            if (it->position < m_readText.size())
                m_readText.replace(it->position, 1, it->text);
    }

    // Registration hands the interface to Qt's accessibility cache, which owns it from then on;
    // only the id is kept here. The raw text is remembered for a piece that may follow, while the
    // link's name is simplified.
    void Add(int start, int end, const QString& href, const QString& text) {
        auto* link = new CLinkAccessible(m_page, start, end, href, text.simplified());
        m_links.append(QAccessible::registerAccessibleInterface(link));
        m_last = true;
        m_lastStart = start;
        m_lastEnd = end;
        m_lastHref = href;
        m_lastText = text;
    }

    // Only the newest link can be extended, so its id is the last in the list and the longer link
    // takes the same place.
    void Replace(int start, int end, const QString& href, const QString& text) {
        QAccessible::deleteAccessibleInterface(m_links.takeLast());
        Add(start, end, href, text);
    }

    // deleteAccessibleInterface also destroys the link object. Clearing m_last keeps the first
    // link of the next page from being joined to one already deleted.
    void Drop() {
        for (const QAccessible::Id id : std::as_const(m_links))
            QAccessible::deleteAccessibleInterface(id);
        m_links.clear();
        m_pictures.clear();
        m_readText.clear();
        m_bMade = false;
        m_last = false;
    }

    QTextBrowser* m_page;
    // In the document's order; the index here is the child index the page reports.
    QList<QAccessible::Id> m_links;
    QList<SPicture> m_pictures; // in the document's order
    QString m_readText;
    bool m_bMade = false;
    // Whether the m_last fields below describe a link that is still registered.
    bool m_last = false;
    int m_lastStart = 0;
    int m_lastEnd = 0;
    QString m_lastHref;
    QString m_lastText;
};

namespace {

// Returning null for another class lets Qt go on to its other factories.
QAccessibleInterface* PageFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(CHelpPage::staticMetaObject.className()))
        return new CHelpPageAccessible(static_cast<CHelpPage*>(object));
    return nullptr;
}

} // namespace

// Factories are global to the process, so the static installs this one once, however many pages
// are made.
CHelpPage::CHelpPage(QWidget* parent) : QTextBrowser(parent), m_pParts(new CParts(this)) {
    static const bool installed = [] {
        QAccessible::installFactory(PageFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

const QList<QAccessible::Id>& CHelpPage::Links() { return m_pParts->Links(); }

const QString& CHelpPage::ReadText() { return m_pParts->ReadText(); }

int CHelpPage::ReadOffset(int position) { return m_pParts->ReadOffset(position); }

int CHelpPage::DocumentPosition(int offset) { return m_pParts->DocumentPosition(offset); }

QImage CHelpPage::SharpPicture(const QUrl& name, qreal ratio) {
    if (ratio <= 1.0)
        return {};
    const QUrl url = source().resolved(name);
    QString path = url.scheme() == QLatin1String("qrc") ? QLatin1Char(':') + url.path() : url.toLocalFile();
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || path.left(dot).endsWith(QLatin1String("@2x"), Qt::CaseInsensitive))
        return {};
    path.insert(dot, QLatin1String("@2x"));
    QImage picture(path);
    // The ratio is that of the file, not of the screen: a 200 by 100 image takes 100 by 50 on the
    // page, on a screen of ratio 1.5 too.
    if (!picture.isNull())
        picture.setDevicePixelRatio(2.0);
    return picture;
}

// A null sharp picture falls through to the browser's own loading, which then finds the plain
// file.
QVariant CHelpPage::loadResource(int type, const QUrl& name) {
    if (type == QTextDocument::ImageResource)
        if (QImage sharp = SharpPicture(name, devicePixelRatioF()); !sharp.isNull())
            return sharp;
    return QTextBrowser::loadResource(type, name);
}

CHelpPageAccessible::CHelpPageAccessible(CHelpPage* page) : QAccessibleWidget(page, QAccessible::Document) {}

// The cast holds because the constructor accepts nothing but a CHelpPage.
CHelpPage* CHelpPageAccessible::Page() const { return static_cast<CHelpPage*>(widget()); }

void* CHelpPageAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State CHelpPageAccessible::state() const {
    QAccessible::State st = QAccessibleWidget::state();
    st.readOnly = true;
    st.multiLine = true;
    return st;
}

// Links stand in place of the child widgets the base class would report; child and indexOfChild
// must use this same list.
int CHelpPageAccessible::childCount() const { return static_cast<int>(Page()->Links().size()); }

QAccessibleInterface* CHelpPageAccessible::child(int index) const {
    const QList<QAccessible::Id>& links = Page()->Links();
    return index >= 0 && index < links.size() ? QAccessible::accessibleInterface(links.at(index)) : nullptr;
}

// Compares addresses only, so a link of an earlier page is simply not found and gives -1.
int CHelpPageAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const QList<QAccessible::Id>& links = Page()->Links();
    for (int i = 0; i < links.size(); ++i)
        if (QAccessible::accessibleInterface(links.at(i)) == child)
            return i;
    return -1;
}

// A browser has one selection, index 0; another index gives an empty range. A selected picture at
// 5 to 6 is reported as 5 to 17 when its words are 12 characters long.
void CHelpPageAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    const QTextCursor cursor = Page()->textCursor();
    const bool has = selectionIndex == 0 && cursor.hasSelection();
    *startOffset = has ? Page()->ReadOffset(cursor.selectionStart()) : 0;
    *endOffset = has ? Page()->ReadOffset(cursor.selectionEnd()) : 0;
}

int CHelpPageAccessible::selectionCount() const { return Page()->textCursor().hasSelection() ? 1 : 0; }

// With a single selection to offer, adding one replaces the one before.
void CHelpPageAccessible::addSelection(int startOffset, int endOffset) { setSelection(0, startOffset, endOffset); }

void CHelpPageAccessible::removeSelection(int) {
    QTextCursor cursor = Page()->textCursor();
    cursor.clearSelection();
    // textCursor gives a copy, so the change takes effect only when it is set back.
    Page()->setTextCursor(cursor);
}

void CHelpPageAccessible::setSelection(int, int startOffset, int endOffset) {
    QTextCursor cursor(Page()->document());
    const int last = characterCount();
    // The start becomes the anchor and the end the caret. An end within a picture's words falls
    // before the picture and leaves it out; it must reach past the last word to include it.
    cursor.setPosition(Page()->DocumentPosition(std::clamp(startOffset, 0, last)));
    cursor.setPosition(Page()->DocumentPosition(std::clamp(endOffset, 0, last)), QTextCursor::KeepAnchor);
    Page()->setTextCursor(cursor);
}

int CHelpPageAccessible::cursorPosition() const { return Page()->ReadOffset(Page()->textCursor().position()); }

void CHelpPageAccessible::setCursorPosition(int position) {
    QTextCursor cursor(Page()->document());
    cursor.setPosition(Page()->DocumentPosition(std::clamp(position, 0, characterCount())));
    Page()->setTextCursor(cursor);
}

QString CHelpPageAccessible::text(int startOffset, int endOffset) const {
    const int last = characterCount();
    startOffset = std::clamp(startOffset, 0, last);
    // A negative end means the end of the text. The start is clamped first because it is the lower
    // bound here, so an end before the start gives an empty string.
    endOffset = endOffset < 0 ? last : std::clamp(endOffset, startOffset, last);
    return Page()->ReadText().mid(startOffset, endOffset - startOffset);
}

int CHelpPageAccessible::characterCount() const { return int(Page()->ReadText().size()); }

// A picture's words all stand where the picture stands.
QRect CHelpPageAccessible::characterRect(int offset) const {
    if (offset < 0 || offset >= characterCount())
        return {};
    QTextCursor cursor(Page()->document());
    const int position = Page()->DocumentPosition(offset);
    cursor.setPosition(position);
    const QRect left = Page()->cursorRect(cursor);
    cursor.setPosition(position + 1);
    const QRect right = Page()->cursorRect(cursor);
    // The width is the distance between the carets on either side, at least 1. After the last
    // character of a line the next caret is on another line, and the width is 1.
    const int width = right.top() == left.top() ? std::max(right.left() - left.left(), 1) : 1;
    return QRect(Page()->viewport()->mapToGlobal(left.topLeft()), QSize(width, left.height()));
}

int CHelpPageAccessible::offsetAtPoint(const QPoint& point) const {
    const QPoint local = Page()->viewport()->mapFromGlobal(point);
    if (!Page()->viewport()->rect().contains(local))
        return -1;
    // cursorForPosition picks the nearest caret place, so a point over a picture gives the start
    // of its words or the offset just after them.
    return Page()->ReadOffset(Page()->cursorForPosition(local).position());
}

void CHelpPageAccessible::scrollToSubstring(int startIndex, int) {
    QTextCursor cursor(Page()->document());
    cursor.setPosition(Page()->DocumentPosition(std::clamp(startIndex, 0, characterCount())));
    // ensureCursorVisible scrolls to the page's own cursor, so that is moved first, which also
    // ends any selection.
    Page()->setTextCursor(cursor);
    Page()->ensureCursorVisible();
}

// No formatting is reported: the whole text counts as one run without attributes.
QString CHelpPageAccessible::attributes(int, int* startOffset, int* endOffset) const {
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}
