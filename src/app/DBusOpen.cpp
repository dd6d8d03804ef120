/*
 * Keeps the program to one running copy per session bus and passes the desktop's calls on to it.
 * Register either claims the name or hands over to its holder; the slots then raise the main
 * window, and Open also fills the open queue.
 */
#include "DBusOpen.h"

#include "Addresses.h"
#include "MainFrame.h"
#include "OpenQueue.h"
#include "ZorvaneApp.h"
#include "framework/WindowActivation.h"
#include "zorvane/Version.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QTimer>

const QString& CDBusOpenAdaptor::ServiceName() {
    static const QString name = QStringLiteral(ZORVANE_APP_ID);
    return name;
}

const QString& CDBusOpenAdaptor::ObjectPath() {
    static const QString path = QStringLiteral(ZORVANE_DBUS_PATH);
    return path;
}

CDBusOpenAdaptor::CDBusOpenAdaptor(CZorvaneApp* app) : QDBusAbstractAdaptor(app), m_pApp(app) {}

bool CDBusOpenAdaptor::Register(CZorvaneApp* app, const SActivation& launch) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return true;
    // The object first, so that a call that finds the name finds the object behind it too.
    new CDBusOpenAdaptor(app);
    // Registering the application object also exports its adaptors, which is why the adaptor is
    // made as its child first.
    if (!bus.registerObject(ObjectPath(), app))
        return true;
    // A holder that ends while it is asked leaves the name free: it is asked for again, a few times.
    constexpr int kAttempts = 3;
    // With three attempts, a silent holder can delay the start by up to 30 seconds.
    constexpr int kAnswerWithinMs = 10000;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (bus.registerService(ServiceName()))
            return true;
        QDBusMessage activate = QDBusMessage::createMethodCall(
            ServiceName(), ObjectPath(), QStringLiteral("org.freedesktop.Application"), QStringLiteral("Activate"));
        activate << PlatformDataOf(launch);
        // An error or a timeout is not a ReplyMessage, so the loop tries for the name again.
        if (bus.call(activate, QDBus::Block, kAnswerWithinMs).type() == QDBusMessage::ReplyMessage)
            return false;
    }
    return true;
}

void CDBusOpenAdaptor::RaiseMainWindow(const QVariantMap& platformData) {
    if (CMainFrame* frame = m_pApp->GetMainFrame())
        ZActivateWindow(*frame, ActivationOf(platformData));
}

void CDBusOpenAdaptor::Activate(const QVariantMap& platformData) { RaiseMainWindow(platformData); }

void CDBusOpenAdaptor::Open(const QStringList& uris, const QVariantMap& platformData) {
    RaiseMainWindow(platformData);
    const SAddresses addresses = SortAddresses(uris);
    m_pApp->GetOpenQueue().Append(addresses.localFiles);
    // The list is copied into the lambda because the local one is gone when the timer fires.
    if (!addresses.refused.isEmpty())
        QTimer::singleShot(0, this, [refused = addresses.refused] { ReportRefusedAddresses(refused); });
}

// The action's name and parameters are ignored, so this acts like Activate.
void CDBusOpenAdaptor::ActivateAction(const QString&, const QVariantList&, const QVariantMap& platformData) {
    RaiseMainWindow(platformData);
}
