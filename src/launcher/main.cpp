// zorvane-open [FILE|URI]...: opens the files in the running Zorvane, starting it when none runs.
// An address that is not a local file is named on standard error and left out; the exit status is
// then 1, after the other files have been handed over.
// It sends org.freedesktop.Application.Open (Activate with no files) to the program's bus name;
// the bus starts the program through its service file when the name has no owner.

#include "zorvane/Version.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QUrl>
#include <QVariantMap>

#include <cstdio>

namespace {

const char kUsage[] = "Usage: zorvane-open [FILE|URI]...\n"
                      "Open drawings in the running Zorvane, or start Zorvane to open them.\n"
                      "With no file, Zorvane is started or brought to the front.\n"
                      "Only local files open: file names and file: URIs.\n";

// A file name becomes an absolute file URI; a file URI is passed on as it is. Any other address
// (https:, sftp:, ...) gives an empty string: Zorvane opens local files only.
QString UriOf(const QString& argument) {
    const QUrl url(argument, QUrl::StrictMode);
    if (!QFileInfo::exists(argument) && url.isValid() && url.scheme().size() > 1)
        return url.isLocalFile() ? url.toString(QUrl::FullyEncoded) : QString();
    return QUrl::fromLocalFile(QFileInfo(argument).absoluteFilePath()).toString(QUrl::FullyEncoded);
}

// What the desktop gave this launch to pass focus on: X11 startup notification or Wayland activation.
QVariantMap PlatformData() {
    QVariantMap data;
    if (const QString id = qEnvironmentVariable("DESKTOP_STARTUP_ID"); !id.isEmpty())
        data.insert(QStringLiteral("desktop-startup-id"), id);
    if (const QString token = qEnvironmentVariable("XDG_ACTIVATION_TOKEN"); !token.isEmpty())
        data.insert(QStringLiteral("activation-token"), token);
    return data;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QStringList uris;
    bool refused = false; // an address that is not a local file was left out
    bool optionsEnded = false;
    for (const QString& argument : QCoreApplication::arguments().mid(1)) {
        if (!optionsEnded && (argument == QLatin1String("--help") || argument == QLatin1String("-h"))) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (!optionsEnded && argument == QLatin1String("--version")) {
            std::printf("zorvane-open %s\n", ZORVANE_VERSION);
            return 0;
        }
        if (!optionsEnded && argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && argument.startsWith(QLatin1Char('-')) && argument.size() > 1) {
            std::fprintf(stderr, "zorvane-open: unknown option '%s'\n%s", qPrintable(argument), kUsage);
            return 2;
        }
        if (const QString uri = UriOf(argument); !uri.isEmpty()) {
            uris.append(uri);
        } else {
            std::fprintf(stderr, "zorvane-open: %s: Zorvane opens local files only\n", qPrintable(argument));
            refused = true;
        }
    }
    if (refused && uris.isEmpty())
        return 1;

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "zorvane-open: no session bus to reach Zorvane on: %s\n",
                     qPrintable(bus.lastError().message()));
        return 1;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral(ZORVANE_APP_ID), QStringLiteral(ZORVANE_DBUS_PATH),
                                       QStringLiteral("org.freedesktop.Application"),
                                       uris.isEmpty() ? QStringLiteral("Activate") : QStringLiteral("Open"));
    if (uris.isEmpty())
        call << PlatformData();
    else
        call << uris << PlatformData();
    // The bus starts the program when it is not running; a start takes a moment, an answer does not.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 60000);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        std::fprintf(stderr, "zorvane-open: Zorvane did not answer: %s\n", qPrintable(reply.errorMessage()));
        return 1;
    }
    return refused ? 1 : 0;
}
