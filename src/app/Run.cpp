#include "Run.h"

#include "ZorvaneApp.h"
#include "framework/WindowActivation.h"
#include "zorvane/Version.h"

#include <QApplication>

int RunZorvane(int& argc, char** argv, const std::function<void(CZorvaneApp&)>& prepare) {
    // On X11 the window's class carries the instance name; the desktop matches it to the launcher's
    // StartupWMClass. Programs started from here (the help browser) keep their own names.
    const bool nameWindows = !qEnvironmentVariableIsSet("RESOURCE_NAME");
    if (nameWindows)
        qputenv("RESOURCE_NAME", ZORVANE_APP_ID);
    const SActivation launch = LaunchActivation(); // before Qt takes it
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zorvane"));
    QApplication::setOrganizationName(QStringLiteral("Zorvane"));
    QApplication::setApplicationVersion(QStringLiteral(ZORVANE_VERSION));
    QApplication::setDesktopFileName(QStringLiteral(ZORVANE_APP_ID)); // the Wayland app ID

    CZorvaneApp app;
    if (prepare)
        prepare(app);
    // A second start hands over to the session's Zorvane and ends with success.
    const bool started = app.InitInstance(QApplication::arguments(), launch);
    if (nameWindows)
        qunsetenv("RESOURCE_NAME");
    if (!started)
        return app.ExitInstance();
    const int code = QApplication::exec();
    app.ExitInstance();
    return code;
}
