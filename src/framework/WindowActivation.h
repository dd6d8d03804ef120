#pragma once

#include <QByteArray>
#include <QVariantMap>

class QWidget;

// What the desktop passes along with a request to bring a window forward, so that the window takes
// the focus under focus-stealing prevention: the X11 startup notification id ("desktop-startup-id",
// which ends in "_TIME" and the time of the user's action) and the Wayland activation token
// ("activation-token").
struct SActivation {
    QByteArray startupId;
    QByteArray activationToken;
};

// The two from the platform data of the desktop's application interface (Activate, Open), and back.
SActivation ActivationOf(const QVariantMap& platformData);
QVariantMap PlatformDataOf(const SActivation& activation);

// What the desktop gave this process's launch ($DESKTOP_STARTUP_ID, $XDG_ACTIVATION_TOKEN). Read it
// before the QApplication exists: Qt's window-system plugins take both out of the environment.
SActivation LaunchActivation();

// The time of the user's action in an X11 startup id ("..._TIME<n>"); 0 when it has none.
quint32 StartupIdTime(const QByteArray& startupId);

// The window system's part, the service's real implementation (see Services.h): restores, raises and
// activates a top-level window. On Wayland the token goes to Qt's activation request; on X11 the
// window manager is asked to activate the window at the time of the user's action, and the launch
// feedback of the startup id ends.
void ActivateWindowWithPermission(QWidget& window, const SActivation& activation);

// Through the services in force.
void ZActivateWindow(QWidget& window, const SActivation& activation);
