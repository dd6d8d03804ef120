#pragma once

#include "core/CellBlock.h"
#include "core/CellShapes.h"
#include "core/DocumentError.h"
#include "core/Drawing.h"
#include "core/EditLog.h"
#include "framework/CmdTarget.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QStringList>
#include <QUndoStack>
#include <QWidget>

#include <optional>
#include <span>
#include <vector>

struct SFileDialogRequest;

// A drawing open in the program: the core drawing with its history of steps, its modified flag,
// its file and title, and the list of views that show it. The document owns its records and lives
// as long as its last view.
//
// Every change goes through the document and is a step of the history: what happens between
// BeginEdit and EndEdit is one step ("Undo Pen Stroke"), applied at once and recorded as it goes.
// The views, the accessible text and the recovery copy follow cellsChanged, which the document
// sends for every batch of changes, undo and redo included, whichever window made them.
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

    // Opens a step of the history named label; the open step, if any, ends first. Steps given the
    // same non-zero run follow on one another while nothing else happened between them (a run of
    // typing). Gives the step's number for EndEdit.
    quint64 BeginEdit(const QString& label, quint64 run = 0);
    // Ends the step edit if it is still open, or whatever step is open; tells the views.
    void EndEdit(quint64 edit);
    void EndEdit();
    bool IsEditOpen(quint64 edit) const { return m_open && m_open->edit == edit; }
    // Tells the views about the changes of the open step so far (a stroke, as the pointer moves).
    void FlushEdit();
    // The next step starts afresh, even with the run of the last.
    void EndRun();
    // A step for the life of a scope.
    class CEdit {
    public:
        CEdit(CZorvaneDoc& doc, const QString& label, quint64 run = 0)
            : m_doc(doc), m_nEdit(doc.BeginEdit(label, run)) {}
        ~CEdit() { m_doc.EndEdit(m_nEdit); }
        CEdit(const CEdit&) = delete;
        CEdit& operator=(const CEdit&) = delete;

    private:
        CZorvaneDoc& m_doc;
        quint64 m_nEdit;
    };

    // Appends a record and marks the document modified, in the open step or in a step of its own.
    // On lack of memory shows "out of memory", leaves the document as it was and gives null. The
    // pointer is valid until the next change.
    const CDrawPos* AddDrawPos(int x, int y, char ch);
    // Removes every record at exactly (x, y), in the open step or in a step of its own. Marks the
    // document modified when something went, so that an erase-only change is not lost at close.
    bool RemoveDrawPos(int x, int y);
    // Puts each record's character on its corner as a tool draws: the cell there holds only that
    // character afterwards, as with typing. In the open step or in a step of its own. On lack of
    // memory shows "out of memory" and stops; what was put by then stays, in the step.
    void PutCells(std::span<const CDrawPos> cells);
    // The line and rectangle tools' strokes, in cells of cellWidth x cellHeight pixels, through
    // PutCells; strokes off the canvas's whole cells are left out. With join, a stroke over a cell
    // that shows a line takes the junction table's character (CellShapes::Join).
    void DrawStrokes(int cellWidth, int cellHeight, std::span<const CellShapes::SStroke> strokes, bool join);
    // The records DrawStrokes would put, in order, for a tool's preview. Throws std::bad_alloc.
    std::vector<CDrawPos> StrokeCells(int cellWidth, int cellHeight, std::span<const CellShapes::SStroke> strokes,
                                      bool join) const;
    // The fill tool: the region of the canvas's whole cells around start that shows start's
    // character (CellShapes::FillRegion) takes ch, through PutCells. Nothing when start is off those
    // cells or already shows ch.
    void FillCells(int cellWidth, int cellHeight, CellShapes::SCell start, char ch);

    // Removes every record whose corner lies in the area (canvas pixels), in the open step or in a
    // step of its own; true when something went.
    bool RemoveDrawPosIn(const QRect& area);
    // Places a block of cells with its top-left cell at cell (column, row) of a grid of cellSize
    // pixels with gridCells whole cells, in the open step or in a step of its own. Each of its cells
    // that holds records first clears the cell under it; with spacesOver its empty cells clear the
    // cells under them too, otherwise they leave them as they are. What reaches past the grid is
    // left out: the columns and rows cut off are given. Stops at a lack of memory, after its message.
    struct SPlaced {
        qint64 columnsLeftOut = 0;
        qint64 rowsLeftOut = 0;
    };
    SPlaced PlaceBlock(const CCellBlock& block, const QPoint& cell, const QSize& cellSize, const QSize& gridCells,
                       bool spacesOver);

    // The history: Undo and Redo take back and bring back whole steps. The oldest steps give way
    // once the history holds more than kHistoryBytes; Undo then stops where they were.
    static constexpr std::size_t kHistoryBytes = std::size_t{64} << 20;
    bool CanUndo() const;
    bool CanRedo() const;
    void Undo();
    void Redo();
    const QUndoStack& GetHistory() const { return m_history; }
    std::size_t GetHistoryBytes() const { return m_nHistoryBytes; }
    int GetDrawPosCount() const { return static_cast<int>(m_drawing.GetDrawPosCount()); }
    bool IsCharAt(int x, int y, char ch) const { return m_drawing.IsCharAt(x, y, ch); }
    bool IsDrawPosAt(int x, int y) const { return m_drawing.IsDrawPosAt(x, y); }

    const CDrawing& GetDrawing() const { return m_drawing; }
    // Counts the changes to the drawing: every record added or removal done, undo and redo, a new
    // canvas size or drawing; never the same number twice. Whoever keeps something worked out from
    // the drawing knows by it whether it still holds.
    quint64 GetRevision() const { return m_nRevision; }
    // Takes size and records from a drawing just read, with an empty history; the document is
    // then unmodified.
    void SetDrawing(CDrawing&& drawing);

    // Modified unless the history stands where the drawing was last saved or read. Set, it stays
    // modified until the next save (a drawing made from a picture or recovered).
    bool IsModified() const { return !m_history.isClean(); }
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
    // An undo or redo has brought the drawing back to where it was last saved.
    void backToSaved();
    // Records were added or removed, by a step, an undo or a redo: their corners lie in the region
    // (canvas pixels; the corners themselves for a few, their bounding box for many). Whatever was
    // worked out at fromRevision or later holds outside it.
    void cellsChanged(const QRegion& corners, quint64 fromRevision);
    // The first change since the last cellsChanged is about to be made.
    void cellsAboutToChange();
    // Every frame of this document closes without asking again.
    void closeAllFrames();
    // The last view has gone; whoever keeps the document lets it go.
    void lastViewRemoved();
    // A save to path has ended, successfully or not (the message of a failure has been shown).
    void saved(const QString& path, bool success);
    // The document was opened from or saved to this file, which now heads the recent files.
    void addToRecentFileList(const QString& path);

private:
    class CStep;
    friend class CStep;
    // Brings a change of the open step into the history; the change itself is made by change, on
    // the step's log.
    template <class Change> auto Record(const char* label, Change&& change);
    CStep* StepToContinue() const;
    void AboutToChange();
    void RunStep(CEditLog& log, bool redo);
    void TrimHistory();
    void CompactIfWorthIt();
    void ResetHistory();
    void OnOutOfMemory();

    CDrawing m_drawing;
    quint64 m_nRevision = 0;
    quint64 m_nFlushedRevision = 0; // the revision cellsChanged last reached
    // The corners changed since then: each of the first few, and the box around all of them.
    struct SDirty {
        static constexpr std::size_t kFew = 64;
        CEditLog::SBox box;
        std::vector<QPoint> corners;
        bool many = false;
        void Add(std::int32_t x, std::int32_t y);
        void Add(const CEditLog::SBox& area);
        QRegion Region() const;
    };
    SDirty m_dirty;
    // The open step: its number, name and run, and its command once it changed something.
    struct SOpenEdit {
        quint64 edit = 0;
        QString label;
        quint64 run = 0;
        CStep* step = nullptr;
    };
    std::optional<SOpenEdit> m_open;
    quint64 m_nLastEdit = 0;
    bool m_bRunningStep = false; // inside an undo or redo
    // What the steps hold, kept up to date by them; declared before the history, which they outlive.
    std::size_t m_nHistoryBytes = 0;
    std::size_t m_nPinned = 0; // dead records that done steps name
    int m_nFloor = 0;          // the steps below have given their memory back
    QUndoStack m_history;
    QString m_strPathName;
    QString m_strSuggestedPath;
    QString m_strTitle;
    QList<QPointer<QWidget>> m_viewList;
};
