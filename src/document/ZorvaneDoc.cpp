#include "ZorvaneDoc.h"

#include "CanvasSizeDlg.h"
#include "framework/CommandIds.h"
#include "framework/MainWindow.h"
#include "framework/MessageBox.h"
#include "framework/Modal.h"
#include "settings/SettingsStore.h"

#include <QFileInfo>

#include <new>

CZorvaneDoc::CZorvaneDoc() {
    MapCommand(ID_FILE_CLOSE, [this] { OnFileClose(); });
}

CZorvaneDoc::~CZorvaneDoc() = default;

const CDrawPos* CZorvaneDoc::AddDrawPos(int x, int y, char ch) {
    try {
        const CDrawPos& added = CDrawing::AddDrawPos(x, y, ch);
        SetModifiedFlag(true);
        return &added;
    } catch (const std::bad_alloc&) {
        ZMessageBox(QStringLiteral("out of memory"), EMbButtons::Ok, EMbIcon::Stop);
        return nullptr;
    }
}

bool CZorvaneDoc::RemoveDrawPos(int x, int y) {
    const bool removed = CDrawing::RemoveDrawPos(x, y);
    if (removed)
        SetModifiedFlag(true);
    return removed;
}

void CZorvaneDoc::SetDrawing(CDrawing&& drawing) {
    static_cast<CDrawing&>(*this) = std::move(drawing);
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
    Clear();
    ClearPathName();
    SetModifiedFlag(false);
    CCanvasSizeDlg dlg(ZMainWindow());
    if (ZRunModal(dlg) != QDialog::Accepted)
        return false; // no drawing, nothing stored
    m_nWidth = dlg.m_nWidth;
    m_nHeight = dlg.m_nHeight;
    SettingsStore::WriteProfileInt(SettingsStore::kSection, QStringLiteral("width"), dlg.m_nWidth);
    SettingsStore::WriteProfileInt(SettingsStore::kSection, QStringLiteral("height"), dlg.m_nHeight);
    return true;
}

bool CZorvaneDoc::OnOpenDocument(const QString& path) {
    Q_UNUSED(path);
    ZMessageBox(QStringLiteral("Failed to open document."));
    return false;
}

bool CZorvaneDoc::OnSaveDocument(const QString& path) {
    Q_UNUSED(path);
    ZMessageBox(QStringLiteral("Failed to save document."));
    return false;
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

bool CZorvaneDoc::DoFileSave() { return DoSave(m_strPathName, m_strPathName.isEmpty()); }

bool CZorvaneDoc::DoSave(const QString& path, bool replace) {
    Q_UNUSED(replace);
    return !path.isEmpty() && OnSaveDocument(path);
}

void CZorvaneDoc::OnFileClose() {
    if (!SaveModified())
        return;
    emit closeAllFrames();
}
