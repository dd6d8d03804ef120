/*
 * Brings a window to the front with the permission the desktop handed over, as an X11 startup id
 * or a Wayland activation token. An SActivation holding the two comes from the environment or from
 * a platform data map, and can be turned back into such a map. ZActivateWindow passes it to the
 * services in force, whose default is ActivateWindowWithPermission; that function hands on the
 * token, restores and raises the window, then asks for activation.
 */
#include "WindowActivation.h"

#include "Services.h"

#include <QGuiApplication>
#include <QWidget>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#endif

namespace {
const QString kStartupIdKey = QStringLiteral("desktop-startup-id");
const QString kActivationTokenKey = QStringLiteral("activation-token");
} // namespace

// A missing key gives an empty field, which the rest of the code takes as no permission of that
// kind.
SActivation ActivationOf(const QVariantMap& platformData) {
    return {platformData.value(kStartupIdKey).toString().toUtf8(),
            platformData.value(kActivationTokenKey).toString().toUtf8()};
}

// Empty fields get no key, so ActivationOf reads the same activation back.
QVariantMap PlatformDataOf(const SActivation& activation) {
    QVariantMap data;
    if (!activation.startupId.isEmpty())
        data.insert(kStartupIdKey, QString::fromUtf8(activation.startupId));
    if (!activation.activationToken.isEmpty())
        data.insert(kActivationTokenKey, QString::fromUtf8(activation.activationToken));
    return data;
}

// Read this before ActivateWindowWithPermission runs: that call may overwrite the token variable.
SActivation LaunchActivation() { return {qgetenv("DESKTOP_STARTUP_ID"), qgetenv("XDG_ACTIVATION_TOKEN")}; }

// The time is the digits after the last "_TIME": "app_TIME12345" gives 12345. No marker, other
// characters after it or a value beyond 32 bits gives 0.
quint32 StartupIdTime(const QByteArray& startupId) {
    const qsizetype at = startupId.lastIndexOf("_TIME");
    if (at < 0)
        return 0;
    bool ok = false;
    const qulonglong time = startupId.mid(at + 5).toULongLong(&ok);
    return ok && time <= 0xffffffffU ? quint32(time) : 0;
}

#if QT_CONFIG(xcb)
namespace {

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, quint16(std::strlen(name)), name);
    // Waits for the server's answer. The reply is the caller's to free, and null on failure, which
    // becomes XCB_ATOM_NONE.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

void SendToRoot(xcb_connection_t* connection, xcb_window_t root, const xcb_client_message_event_t& event,
                uint32_t mask) {
    // xcb_send_event always reads 32 bytes, so the event must fill exactly that.
    char bytes[32] = {};
    static_assert(sizeof event == sizeof bytes);
    std::memcpy(bytes, &event, sizeof event);
    xcb_send_event(connection, 0, root, mask, bytes);
}

void ActivateOnX11(xcb_connection_t* connection, xcb_window_t window, const QByteArray& startupId) {
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // An application's request (source 1) made at the time of the user's action: a window manager
    // that prevents focus stealing grants it when no later action of the user came between.
    xcb_client_message_event_t activate{};
    activate.response_type = XCB_CLIENT_MESSAGE;
    activate.format = 32;
    activate.window = window;
    activate.type = Atom(connection, "_NET_ACTIVE_WINDOW");
    activate.data.data32[0] = 1;
    activate.data.data32[1] = StartupIdTime(startupId);
    SendToRoot(connection, root, activate, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);

    // The launch is over: "remove: ID=<id>", sent in pieces of 20 bytes, the first as
    // _NET_STARTUP_INFO_BEGIN and the rest as _NET_STARTUP_INFO, the last ending in a zero byte.
    QByteArray id;
    for (const char c : startupId) {
        if (c == ' ' || c == '"' || c == '\\')
            id += '\\';
        id += c;
    }
    // The zero byte counts in the size, so the loop sends it too: an id of 30 plain characters
    // makes 11 + 30 + 1 = 42 bytes, in pieces of 20, 20 and 2.
    const QByteArray message = "remove: ID=" + id + '\0';
    const xcb_atom_t begin = Atom(connection, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = Atom(connection, "_NET_STARTUP_INFO");
    for (qsizetype at = 0; at < message.size(); at += 20) {
        xcb_client_message_event_t piece{};
        piece.response_type = XCB_CLIENT_MESSAGE;
        piece.format = 8;
        piece.window = window;
        piece.type = at == 0 ? begin : more;
        // The last piece may be shorter; its remaining bytes stay zero from the initialiser.
        std::memcpy(piece.data.data8, message.constData() + at, size_t(qMin<qsizetype>(20, message.size() - at)));
        SendToRoot(connection, root, piece, XCB_EVENT_MASK_PROPERTY_CHANGE);
    }
    xcb_flush(connection);
}

} // namespace
#endif

void ActivateWindowWithPermission(QWidget& window, const SActivation& activation) {
    // Qt's Wayland client takes the token from here when it asks the compositor to activate a window.
    if (!activation.activationToken.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", activation.activationToken);
    // Raising alone would leave a minimised window minimised.
    if (window.isMinimized())
        window.showNormal();
    window.raise();
#if QT_CONFIG(xcb)
    // The native interface is null when Qt runs on another platform, such as Wayland, and this
    // step is then skipped.
    if (!activation.startupId.isEmpty())
        if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
            ActivateOnX11(x11->connection(), xcb_window_t(window.winId()), activation.startupId);
#endif
    window.activateWindow();
}

void ZActivateWindow(QWidget& window, const SActivation& activation) {
    CServices::Current().activateWindow(window, activation);
}
