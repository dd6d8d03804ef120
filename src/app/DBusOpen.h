#pragma once

#include <QDBusAbstractAdaptor>
#include <QList>
#include <QStringList>
#include <QVariantMap>

class CZorvaneApp;
struct SActivation;

// The desktop's way to open drawings in the running program: the freedesktop application
// interface on the session bus. Open() takes file URIs and absolute paths; any other address gets a
// message saying that only local files open (see Addresses.h). It answers at once and queues the
// files in the program's open queue (OpenQueue.h); they open as File Open opens them, after the main
// window is brought to the front, once the call has returned. A message about a bad file or address
// therefore never holds the caller.
class CDBusOpenAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    static const QString& ServiceName(); // the program's app ID
    static const QString& ObjectPath();

    explicit CDBusOpenAdaptor(CZorvaneApp* app);

    // One program per user session. Registers the service and takes its name; where another program
    // holds the name, asks it to come to the front instead (with the desktop's launch permission)
    // and gives false: this one has handed over and ends. True without a session bus, and when the
    // holder does not answer, so the program always starts when none answers for it.
    static bool Register(CZorvaneApp* app, const SActivation& launch);

public slots:
    void Activate(const QVariantMap& platformData);
    void Open(const QStringList& uris, const QVariantMap& platformData);
    void ActivateAction(const QString& actionName, const QVariantList& parameter, const QVariantMap& platformData);

private:
    // Brings the main window forward with the startup id or activation token the desktop passed.
    void RaiseMainWindow(const QVariantMap& platformData);

    CZorvaneApp* m_pApp;
};
