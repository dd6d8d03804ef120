#include "DBusOpen.h"

#include "Addresses.h"
#include "MainFrame.h"
#include "ZorvaneApp.h"
#include "framework/MessageBox.h"
#include "framework/Services.h"
#include "framework/WindowActivation.h"
#include "zorvane/Version.h"

#include <QDBusConnection>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <utility>

const QString& CDBusOpenAdaptor::ServiceName() {
    static const QString name = QStringLiteral(ZORVANE_APP_ID);
    return name;
}

const QString& CDBusOpenAdaptor::ObjectPath() {
    static const QString path = QStringLiteral(ZORVANE_DBUS_PATH);
    return path;
}

CDBusOpenAdaptor::CDBusOpenAdaptor(CZorvaneApp* app) : QDBusAbstractAdaptor(app), m_pApp(app) {}

bool CDBusOpenAdaptor::Register(CZorvaneApp* app) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    new CDBusOpenAdaptor(app);
    if (!bus.registerObject(ObjectPath(), app))
        return false;
    return bus.registerService(ServiceName());
}

void CDBusOpenAdaptor::RaiseMainWindow(const QVariantMap& platformData) {
    if (CMainFrame* frame = m_pApp->GetMainFrame())
        ZActivateWindow(*frame, ActivationOf(platformData));
}

void CDBusOpenAdaptor::Activate(const QVariantMap& platformData) { RaiseMainWindow(platformData); }

void CDBusOpenAdaptor::Open(const QStringList& uris, const QVariantMap& platformData) {
    RaiseMainWindow(platformData);
    const SAddresses addresses = SortAddresses(uris);
    m_queue.append(addresses.localFiles);
    if (!addresses.refused.isEmpty())
        QTimer::singleShot(0, this, [refused = addresses.refused] { ReportRefusedAddresses(refused); });
    if (!m_queue.isEmpty() && !m_bScheduled) {
        m_bScheduled = true;
        m_pApp->GetRecentFileList().HoldWrites(); // one write for the whole queue
        QTimer::singleShot(0, this, &CDBusOpenAdaptor::OpenNextQueuedFile);
    }
}

void CDBusOpenAdaptor::OpenNextQueuedFile() {
    if (m_queue.isEmpty()) {
        m_pApp->GetRecentFileList().ReleaseWrites();
        // Files asked for while the report is shown join the queue and open in turn after it.
        ReportFailures();
        if (m_queue.isEmpty()) {
            m_bScheduled = false;
        } else {
            m_pApp->GetRecentFileList().HoldWrites();
            QTimer::singleShot(0, this, &CDBusOpenAdaptor::OpenNextQueuedFile);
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
    QTimer::singleShot(0, this, &CDBusOpenAdaptor::OpenNextQueuedFile);
}

void CDBusOpenAdaptor::ReportFailures() {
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

void CDBusOpenAdaptor::ActivateAction(const QString&, const QVariantList&, const QVariantMap& platformData) {
    RaiseMainWindow(platformData);
}
