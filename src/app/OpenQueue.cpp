#include "OpenQueue.h"

#include "ZorvaneApp.h"
#include "framework/MessageBox.h"
#include "framework/Services.h"

#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <utility>

COpenQueue::COpenQueue(CZorvaneApp* app) : QObject(app), m_pApp(app) {}

void COpenQueue::Append(const QStringList& paths) {
    m_queue.append(paths);
    if (!m_queue.isEmpty() && !m_bScheduled) {
        m_bScheduled = true;
        m_pApp->GetRecentFileList().HoldWrites(); // one write for the whole queue
        QTimer::singleShot(0, this, &COpenQueue::OpenNext);
    }
}

void COpenQueue::OpenNext() {
    if (m_queue.isEmpty()) {
        m_pApp->GetRecentFileList().ReleaseWrites();
        // Files asked for while the report is shown join the queue and open in turn after it.
        ReportFailures();
        if (m_queue.isEmpty()) {
            m_bScheduled = false;
        } else {
            m_pApp->GetRecentFileList().HoldWrites();
            QTimer::singleShot(0, this, &COpenQueue::OpenNext);
        }
        return;
    }
    const QString path = m_queue.takeFirst();
    // A file's messages wait for the report if it does not open; one that opens shows its own.
    QList<SMessageBoxRequest> held;
    bool opened = false;
    {
        const CServiceOverride<&CServices::messageBox> hold([&held](const SMessageBoxRequest& request) {
            held.append(request);
            return int(IDOK);
        });
        opened = m_pApp->OpenDocumentFile(path) != nullptr;
    }
    if (opened)
        for (const SMessageBoxRequest& request : held)
            ZMessageBox(request);
    else if (!held.isEmpty())
        m_failures.append({path, held.constLast().text});
    QTimer::singleShot(0, this, &COpenQueue::OpenNext);
}

void COpenQueue::ReportFailures() {
    if (m_failures.isEmpty())
        return;
    const QList<SFailure> failures = std::exchange(m_failures, {});
    if (failures.size() == 1) {
        ZMessageBox(failures.first().message);
        return;
    }
    // A few lines, whatever the count: the box must fit on the screen.
    constexpr qsizetype kListed = 5;
    QString text = QStringLiteral("%1 files could not be opened:\n").arg(failures.size());
    for (qsizetype i = 0; i < std::min(kListed, failures.size()); ++i)
        text += QStringLiteral("\n%1: %2").arg(QFileInfo(failures.at(i).path).fileName(), failures.at(i).message);
    if (failures.size() > kListed)
        text += QStringLiteral("\n\nand %1 more.").arg(failures.size() - kListed);
    ZMessageBox(text);
}
