#include "ZorvaneDoc.h"

#include "CanvasSizeDlg.h"
#include "DocumentFile.h"
#include "framework/CommandIds.h"
#include "framework/MessageBox.h"
#include "framework/Modal.h"
#include "framework/Services.h"
#include "picture/PictureFile.h"
#include "settings/Settings.h"

#include <QFileInfo>

#include <new>

CZorvaneDoc::CZorvaneDoc() {
    MapCommand(ID_FILE_CLOSE, [this] { OnFileClose(); });
    MapCommand(ID_FILE_SAVE, [this] { DoFileSave(); });
    MapCommand(ID_FILE_SAVE_AS, [this] { DoSave(QString()); });
}

CZorvaneDoc::~CZorvaneDoc() = default;

const CDrawPos* CZorvaneDoc::AddDrawPos(int x, int y, char ch) {
    try {
        const CDrawPos& added = m_drawing.AddDrawPos(x, y, ch);
        ++m_nRevision;
        SetModifiedFlag(true);
        emit drawingChanged();
        return &added;
    } catch (const std::bad_alloc&) {
        ZMessageBox(QStringLiteral("out of memory"), EMbButtons::Ok, EMbIcon::Stop);
        return nullptr;
    }
}

bool CZorvaneDoc::RemoveDrawPos(int x, int y) {
    const bool removed = m_drawing.RemoveDrawPos(x, y);
    if (removed) {
        ++m_nRevision;
        SetModifiedFlag(true);
        emit drawingChanged();
    }
    return removed;
}

void CZorvaneDoc::SetDrawing(CDrawing&& drawing) {
    m_drawing = std::move(drawing);
    ++m_nRevision;
    SetModifiedFlag(false);
}

void CZorvaneDoc::SetModifiedFlag(bool modified) {
    if (m_bModified == modified)
        return;
    m_bModified = modified;
    emit modifiedChanged(modified);
}

void CZorvaneDoc::SetPathName(const QString& path) {
    m_strPathName = QFileInfo(path).absoluteFilePath();
    SetTitle(QFileInfo(path).fileName());
    emit addToRecentFileList(m_strPathName);
}

void CZorvaneDoc::SetTitle(const QString& title) {
    if (m_strTitle == title)
        return;
    m_strTitle = title;
    emit titleChanged();
}

void CZorvaneDoc::AddView(QWidget* view) { m_viewList.append(view); }

void CZorvaneDoc::RemoveView(QWidget* view) {
    const bool removed = m_viewList.removeAll(view) > 0;
    m_viewList.removeAll(nullptr);
    if (removed && m_viewList.isEmpty())
        emit lastViewRemoved();
}

QList<QWidget*> CZorvaneDoc::GetViews() const {
    QList<QWidget*> views;
    for (const auto& v : m_viewList)
        if (v)
            views.append(v);
    return views;
}

bool CZorvaneDoc::OnNewDocument() {
    m_drawing.Clear();
    ++m_nRevision;
    ClearPathName();
    SetModifiedFlag(false);
    CCanvasSizeDlg dlg(ZMainWindow());
    if (ZRunModal(dlg) != QDialog::Accepted)
        return false; // no drawing, nothing stored
    SetCanvasSize(dlg.m_nWidth, dlg.m_nHeight);
    Settings::SetCanvasSize({dlg.m_nWidth, dlg.m_nHeight});
    return true;
}

SDocError CZorvaneDoc::ReadForOpening(const QString& path, CDrawing& drawing) {
    CWaitCursor wait;
    SDocError error = ReadDrawingFile(path, drawing);
    // The tools and painting need the indexes at once; better to find out now that they
    // do not fit than at the first stroke.
    if (!error) {
        try {
            drawing.BuildIndexes();
        } catch (const std::bad_alloc&) {
            error = SDocError::FromRead(EZvnError::NoMemory);
        }
    }
    return error;
}

bool CZorvaneDoc::OnOpenDocument(const QString& path) {
    CDrawing drawing;
    const SDocError error = ReadForOpening(path, drawing);
    if (error) {
        ZMessageBox(DocErrorText(error, path));
        return false;
    }
    SetDrawing(std::move(drawing));
    return true;
}

bool CZorvaneDoc::OnSaveDocument(const QString& path) {
    SDocError error;
    {
        CWaitCursor wait;
        error = WriteDrawingFile(path, GetDrawing());
    }
    if (error) {
        ZMessageBox(DocErrorText(error, path));
        emit saved(path, false);
        return false;
    }
    SetModifiedFlag(false);
    emit saved(path, true);
    return true;
}

bool CZorvaneDoc::SaveModified() {
    if (!IsModified())
        return true;
    QString name = m_strPathName.isEmpty() ? m_strTitle : QFileInfo(m_strPathName).fileName();
    if (name.isEmpty())
        name = QStringLiteral("Untitled");
    switch (ZMessageBox(QStringLiteral("Save changes to %1?").arg(name), EMbButtons::YesNoCancel)) {
    case IDYES: return DoFileSave();
    case IDNO: return true;
    default: return false;
    }
}

bool CZorvaneDoc::DoFileSave() {
    const QFileInfo file(m_strPathName);
    // A file that has gone or cannot be written is saved under a name the user chooses.
    if (m_strPathName.isEmpty() || !file.exists() || !file.isWritable())
        return DoSave(QString());
    return DoSave(m_strPathName);
}

bool CZorvaneDoc::DoSave(const QString& path, bool replace) {
    QString name = path;
    if (name.isEmpty()) {
        name = ZChooseFile(SaveAsRequest());
        if (name.isEmpty())
            return false;
    }
    // A failed save leaves no file behind (the old one, if any, is untouched), so there is
    // nothing to remove here.
    if (!OnSaveDocument(name))
        return false;
    if (replace)
        SetPathName(name);
    return true;
}

QString CZorvaneDoc::ProposedFileName(const QString& title) {
    static const QString cutAt = QStringLiteral(" #%;/\\");
    qsizetype end = 0;
    while (end < title.size() && !cutAt.contains(title.at(end)))
        ++end;
    return title.left(end) + QStringLiteral(".zvn");
}

SFileDialogRequest CZorvaneDoc::SaveAsRequest() const {
    SFileDialogRequest request;
    request.save = true;
    request.title = QStringLiteral("Save As");
    request.filters = FileFilters();
    request.defaultSuffix = QStringLiteral("zvn");
    request.folderMustExist = true;
    request.proposedName = !m_strPathName.isEmpty()        ? m_strPathName
                           : !m_strSuggestedPath.isEmpty() ? m_strSuggestedPath
                                                           : ProposedFileName(m_strTitle);
    return request;
}

QStringList CZorvaneDoc::FileFilters() {
    return {QStringLiteral("Zorvane Files (*.zvn)"), QStringLiteral("All Files (*.*)")};
}

QStringList CZorvaneDoc::OpenFileFilters() {
    QStringList patterns;
    for (const std::string& pattern : PictureFile::NamePatterns())
        patterns.append(QString::fromStdString(pattern));
    QStringList filters = FileFilters();
    if (patterns.isEmpty())
        return filters;
    // The dialog's box shows the text before the patterns whole only while it is short: the common
    // kinds first, as many as fit, then an ellipsis; the patterns after it still take every kind.
    static const QStringList kCommon{QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.gif")};
    QStringList ordered;
    for (const QString& common : kCommon)
        if (patterns.contains(common))
            ordered.append(common);
    for (const QString& pattern : std::as_const(patterns))
        if (!ordered.contains(pattern))
            ordered.append(pattern);
    constexpr qsizetype kShownLength = 20;
    QString shown;
    for (const QString& pattern : std::as_const(ordered)) {
        if (shown.size() + 1 + pattern.size() > kShownLength) {
            shown += QStringLiteral(" \u2026");
            break;
        }
        shown += (shown.isEmpty() ? QString() : QStringLiteral(" ")) + pattern;
    }
    filters.append(QStringLiteral("Pictures (%1) (%2)").arg(shown, patterns.join(QLatin1Char(' '))));
    return filters;
}

void CZorvaneDoc::OnFileClose() {
    if (!SaveModified())
        return;
    emit closeAllFrames();
}
