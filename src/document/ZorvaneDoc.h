#pragma once

#include "core/DocumentError.h"
#include "core/Drawing.h"
#include "framework/CmdTarget.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

struct SFileDialogRequest;

// A drawing open in the program: the core drawing with its modified flag, its file and title,
// and the list of views that show it. The document owns its records and lives as long as its
// last view.
class CZorvaneDoc : public QObject, public CCmdTarget {
    Q_OBJECT
public:
    CZorvaneDoc();
    ~CZorvaneDoc() override;

    // Canvas size in pixels, set once by File New or by reading a file.
    int GetWidth() const { return m_drawing.GetWidth(); }
    int GetHeight() const { return m_drawing.GetHeight(); }
    void SetCanvasSize(int width, int height) {
        m_drawing.SetSize(width, height);
        ++m_nRevision;
    }

    // Appends a record and marks the document modified. On lack of memory shows "out of memory",
    // leaves the document as it was and gives null. The pointer is valid until the next change.
    const CDrawPos* AddDrawPos(int x, int y, char ch);
    // Removes every record at exactly (x, y). Marks the document modified when something went, so
    // that an erase-only change is not lost at close.
    bool RemoveDrawPos(int x, int y);
    int GetDrawPosCount() const { return static_cast<int>(m_drawing.GetDrawPosCount()); }
    bool IsCharAt(int x, int y, char ch) const { return m_drawing.IsCharAt(x, y, ch); }
    bool IsDrawPosAt(int x, int y) const { return m_drawing.IsDrawPosAt(x, y); }

    const CDrawing& GetDrawing() const { return m_drawing; }
    // Counts the changes to the drawing: every record added or removal done, a new canvas size or
    // drawing. Whoever keeps something worked out from the drawing knows by it whether it still holds.
    quint64 GetRevision() const { return m_nRevision; }
    // Takes size and records from a drawing just read; the document is then unmodified.
    void SetDrawing(CDrawing&& drawing);

    bool IsModified() const { return m_bModified; }
    virtual void SetModifiedFlag(bool modified = true);

    QString GetPathName() const { return m_strPathName; }
    // Takes the file's absolute path, makes its name the title and offers the path to the
    // recent-file list.
    void SetPathName(const QString& path);
    void ClearPathName() { m_strPathName.clear(); }
    // For a document without a file: the path Save As proposes, taken on no one's word.
    void SetSuggestedPath(const QString& path) { m_strSuggestedPath = path; }
    QString GetSuggestedPath() const { return m_strSuggestedPath; }
    QString GetTitle() const { return m_strTitle; }
    void SetTitle(const QString& title);

    // The views showing this document, in the order they were added.
    void AddView(QWidget* view);
    void RemoveView(QWidget* view);
    QList<QWidget*> GetViews() const;

    // The framework's steps, each giving true on success.
    virtual bool OnNewDocument();
    // Reads the file into this new, empty document under the wait cursor. A failure shows its
    // one message and leaves the document empty.
    virtual bool OnOpenDocument(const QString& path);
    // The reading of OnOpenDocument without its message: the drawing at path, indexed, read under
    // the wait cursor.
    static SDocError ReadForOpening(const QString& path, CDrawing& drawing);
    // Writes the drawing to path under the wait cursor and clears the modified flag. A failure
    // shows its message, keeps the flag, and leaves any file at path as it was.
    virtual bool OnSaveDocument(const QString& path);

    // The save question before the document closes ("Save changes to %1?"); true when it may close.
    virtual bool SaveModified();
    // Save: to the document's file, or Save As when it has none, or it has gone or cannot be written.
    bool DoFileSave();
    // Saves to path, or asks for a name first when path is empty (Save As). With replace the
    // document then takes the path written.
    bool DoSave(const QString& path, bool replace = true);

    // The name Save As proposes for a document without a file: the title up to the first space,
    // "#", "%", ";", "/" or "\", and ".zvn".
    static QString ProposedFileName(const QString& title);
    // The Save As dialog this document asks for.
    SFileDialogRequest SaveAsRequest() const;
    // The filters of the save dialog; the open dialog's begin with them.
    static QStringList FileFilters();
    // The filters of the open dialog: those of the save dialog, then the pictures this system can
    // read, with a short text to show before all their patterns ("Pictures (*.png *.jpg *.gif …)
    // (*.bmp *.gif ...)").
    static QStringList OpenFileFilters();

    // Export as text. Everything the user sees happens inside.
    void ExportText();

    // Asks about saving, then closes every window of the document (File Close).
    void OnFileClose();

signals:
    void titleChanged();
    void modifiedChanged(bool modified);
    // A record was added or removed (the document is modified by now).
    void drawingChanged();
    // Every frame of this document closes without asking again.
    void closeAllFrames();
    // The last view has gone; whoever keeps the document lets it go.
    void lastViewRemoved();
    // A save to path has ended, successfully or not (the message of a failure has been shown).
    void saved(const QString& path, bool success);
    // The document was opened from or saved to this file, which now heads the recent files.
    void addToRecentFileList(const QString& path);

private:
    CDrawing m_drawing;
    quint64 m_nRevision = 0;
    bool m_bModified = false;
    QString m_strPathName;
    QString m_strSuggestedPath;
    QString m_strTitle;
    QList<QPointer<QWidget>> m_viewList;
};
