#include "DBusOpen.h"

#include "Addresses.h"
#include "MainFrame.h"
#include "OpenQueue.h"
#include "ZorvaneApp.h"
#include "framework/WindowActivation.h"
#include "zorvane/Version.h"

#include <QDBusConnection>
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
    m_pApp->GetOpenQueue().Append(addresses.localFiles);
    if (!addresses.refused.isEmpty())
        QTimer::singleShot(0, this, [refused = addresses.refused] { ReportRefusedAddresses(refused); });
}

void CDBusOpenAdaptor::ActivateAction(const QString&, const QVariantList&, const QVariantMap& platformData) {
    RaiseMainWindow(platformData);
}
