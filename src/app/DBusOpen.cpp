#include "DBusOpen.h"

#include "MainFrame.h"
#include "ZorvaneApp.h"

#include <QDBusConnection>
#include <QUrl>

CDBusOpenAdaptor::CDBusOpenAdaptor(CZorvaneApp* app) : QDBusAbstractAdaptor(app), m_pApp(app) {}

bool CDBusOpenAdaptor::Register(CZorvaneApp* app) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    new CDBusOpenAdaptor(app);
    if (!bus.registerObject(QString::fromLatin1(kObjectPath), app))
        return false;
    return bus.registerService(QString::fromLatin1(kServiceName));
}

void CDBusOpenAdaptor::RaiseMainWindow() {
    CMainFrame* frame = m_pApp->GetMainFrame();
    if (!frame)
        return;
    if (frame->isMinimized())
        frame->showNormal();
    frame->raise();
    frame->activateWindow();
}

void CDBusOpenAdaptor::Activate(const QVariantMap&) { RaiseMainWindow(); }

void CDBusOpenAdaptor::Open(const QStringList& uris, const QVariantMap&) {
    RaiseMainWindow();
    for (const QString& uri : uris) {
        // Only files on this machine are opened; any other address is ignored.
        const QUrl url(uri);
        if (url.isLocalFile())
            m_pApp->OpenDocumentFile(url.toLocalFile());
    }
}

void CDBusOpenAdaptor::ActivateAction(const QString&, const QVariantList&, const QVariantMap&) { RaiseMainWindow(); }
