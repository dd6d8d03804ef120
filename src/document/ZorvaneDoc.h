#pragma once

#include "core/Drawing.h"
#include "framework/CmdTarget.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

// A drawing open in the program: the core drawing with its modified flag, its file and title,
// and the list of views that show it. The document owns its records and lives as long as its
// last view.
class CZorvaneDoc : public QObject, public CCmdTarget, private CDrawing {
    Q_OBJECT
public:
    CZorvaneDoc();
    ~CZorvaneDoc() override;

    // Canvas size in pixels, set once by File New or by reading a file.
    using CDrawing::m_nHeight;
    using CDrawing::m_nWidth;

    // Appends a record and marks the document modified. On lack of memory shows "out of memory",
    // leaves the document as it was and gives null. The pointer is valid until the next change.
    const CDrawPos* AddDrawPos(int x, int y, char ch);
    // Removes every record at exactly (x, y). Marks the document modified when something went, so
    // that an erase-only change is not lost at close.
    bool RemoveDrawPos(int x, int y);
    int GetDrawPosCount() const { return static_cast<int>(CDrawing::GetDrawPosCount()); }
    const CDrawPos* GetDrawPos(int index) const {
        return index < 0 ? nullptr : CDrawing::GetDrawPos(static_cast<std::size_t>(index));
    }
    using CDrawing::ForEach;
    using CDrawing::ForEachCornerIn;
    using CDrawing::IsCharAt;
    using CDrawing::IsDrawPosAt;

    const CDrawing& GetDrawing() const { return *this; }
    // Takes size and records from a drawing just read; the document is then unmodified.
    void SetDrawing(CDrawing&& drawing);

    bool IsModified() const { return m_bModified; }
    virtual void SetModifiedFlag(bool modified = true);

    QString GetPathName() const { return m_strPathName; }
    void SetPathName(const QString& path); // also sets the title to the file's name
    void ClearPathName() { m_strPathName.clear(); }
    QString GetTitle() const { return m_strTitle; }
    void SetTitle(const QString& title);

    // The views showing this document, in the order they were added.
    void AddView(QWidget* view);
    void RemoveView(QWidget* view);
    QList<QWidget*> GetViews() const;

    // The framework's steps, each giving true on success.
    virtual bool OnNewDocument();
    virtual bool OnOpenDocument(const QString& path);
    virtual bool OnSaveDocument(const QString& path);

    // The save question before the document closes; true when it may close.
    virtual bool SaveModified();
    // Save to the document's file, or Save As when it has none or cannot be written there.
    bool DoFileSave();
    // Save As when path is empty or replace is true; otherwise save to path.
    bool DoSave(const QString& path, bool replace = true);

    // Export as text. Everything the user sees happens inside.
    void ExportText();

    // Asks about saving, then closes every window of the document (File Close).
    void OnFileClose();

signals:
    void titleChanged();
    void modifiedChanged(bool modified);
    // Every frame of this document closes without asking again.
    void closeAllFrames();
    // The last view has gone; whoever keeps the document lets it go.
    void lastViewRemoved();

private:
    bool m_bModified = false;
    QString m_strPathName;
    QString m_strTitle;
    QList<QPointer<QWidget>> m_viewList;
};
