// zorvane-open [FILE|URI]...: opens the files in the running Zorvane, starting it when none runs.
// It sends org.freedesktop.Application.Open (Activate with no files) to the program's bus name;
// the bus starts the program through its service file when the name has no owner.

#include "core/FileError.h"
#include "zorvane/Version.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QVariantMap>

#include <cstdio>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace {

const char kUsage[] = "Usage: zorvane-open [FILE|URI]...\n"
                      "Open drawings in the running Zorvane, or start Zorvane to open them.\n"
                      "With no file, Zorvane is started or brought to the front.\n";

// Prints "zorvane-open: message" on standard error, file names in it escaped as the terminal needs.
void PrintError(const std::string& message) {
    std::fprintf(stderr, "zorvane-open: %s\n", PrintableText(message).c_str());
}

// A file name becomes an absolute file URI; a URI (as a launcher's %U gives) is passed on as it is.
// A file that cannot be a drawing is refused here, with its name as it is: a FIFO or a socket
// (which the program would refuse too), or a name that is not UTF-8 (which the program, holding
// names as text, could not name again). Nothing when refused.
std::optional<QString> UriOf(const QByteArray& argument) {
    const QString name = QFile::decodeName(argument);
    struct stat st {};
    const bool exists = ::stat(argument.constData(), &st) == 0;
    const QUrl url(name, QUrl::StrictMode);
    if (!exists && url.isValid() && url.scheme().size() > 1)
        return url.toString(QUrl::FullyEncoded);
    if (QFile::encodeName(name) != argument) {
        PrintError(argument.toStdString() + ": the name is not UTF-8, and Zorvane opens only files named in UTF-8");
        return std::nullopt;
    }
    if (exists && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        PrintError(FileErrorText(EFileError::NotRegular, argument.toStdString()));
        return std::nullopt;
    }
    return QUrl::fromLocalFile(QFileInfo(name).absoluteFilePath()).toString(QUrl::FullyEncoded);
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
    bool refused = false;
    bool optionsEnded = false;
    // The arguments' own bytes: a file name need not be text in any encoding.
    for (int i = 1; i < argc; ++i) {
        const QByteArray bytes(argv[i]);
        const QString argument = QFile::decodeName(bytes);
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
        if (const std::optional<QString> uri = UriOf(bytes))
            uris.append(*uri);
        else
            refused = true;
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
