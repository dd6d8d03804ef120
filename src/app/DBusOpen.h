#pragma once

#include <QDBusAbstractAdaptor>
#include <QStringList>
#include <QVariantMap>

class CZorvaneApp;

// The desktop's way to open drawings in the running program: the freedesktop application
// interface on the session bus. Open() takes local file URIs only; each one opens as File Open
// does, after the main window is brought to the front.
class CDBusOpenAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    static constexpr const char* kServiceName = "org.zorvane.Zorvane";
    static constexpr const char* kObjectPath = "/org/zorvane/Zorvane";

    explicit CDBusOpenAdaptor(CZorvaneApp* app);

    // Registers the service; silently does nothing without a session bus or when another
    // instance holds the name.
    static bool Register(CZorvaneApp* app);

public slots:
    void Activate(const QVariantMap& platformData);
    void Open(const QStringList& uris, const QVariantMap& platformData);
    void ActivateAction(const QString& actionName, const QVariantList& parameter, const QVariantMap& platformData);

private:
    void RaiseMainWindow();
    CZorvaneApp* m_pApp;
};
