#pragma once

#include <QAccessibleTextInterface>
#include <QAccessibleWidget>
#include <QImage>
#include <QTextBrowser>

// The help window's page: a browser that assistive technology reads through CHelpPageAccessible.
// (The platform answers for a plain QTextBrowser before any factory of ours is asked, so the page
// needs a class of its own.)
class CHelpPage : public QTextBrowser {
    Q_OBJECT
public:
    explicit CHelpPage(QWidget* parent = nullptr);

    // The links of the page now shown, as assistive technology's objects (QAccessible ids).
    const QList<QAccessible::Id>& Links();

    // The page's text as assistive technology reads it: each picture stands as its alternative text
    // ("Picture: " and its alt), where the document has one object character. Offsets in that text
    // and positions in the document convert both ways; an offset within a picture's words is the
    // picture's position.
    const QString& ReadText();
    int ReadOffset(int position);
    int DocumentPosition(int offset);

    // A picture of the page for a screen of that many device pixels per pixel: above one, its
    // twin of twice the size ("name@2x.png") where the guide has one, marked as such so that it
    // takes the same room; a null image where there is none.
    QImage SharpPicture(const QUrl& name, qreal ratio);

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    class CParts;
    CParts* m_pParts;
};

// The help window's page as assistive technology reads it: a document whose text is the page's
// text (its pictures read by their alternative text) and whose children are the page's links, each of which follows its
// link when pressed. The platform reads a read-only browser as a label, without its links.
class CHelpPageAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit CHelpPageAccessible(CHelpPage* page);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

    // The text interface: the page's plain text, its caret and selection the browser's cursor, every
    // offset converted from and to the document's positions.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    CHelpPage* Page() const;
};
