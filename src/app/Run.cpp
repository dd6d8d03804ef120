#include "Run.h"

#include "ZorvaneApp.h"

#include <QApplication>

int RunZorvane(int& argc, char** argv, const std::function<void(CZorvaneApp&)>& prepare) {
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zorvane"));
    QApplication::setOrganizationName(QStringLiteral("Zorvane"));
    QApplication::setApplicationVersion(QStringLiteral("3.0"));
    QApplication::setDesktopFileName(QStringLiteral("zorvane"));

    CZorvaneApp app;
    if (prepare)
        prepare(app);
    if (!app.InitInstance(QApplication::arguments()))
        return app.ExitInstance();
    const int code = QApplication::exec();
    app.ExitInstance();
    return code;
}
