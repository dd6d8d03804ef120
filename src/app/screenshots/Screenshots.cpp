// zorvane-screenshots: pictures of the real program for the guide and the software centres. It builds
// the main window with a drawing open and each dialog offscreen, and writes what they paint to PNG
// files in the folder named on its command line. The build runs it with a private settings folder
// and no session bus.

#include "app/AboutDlg.h"
#include "app/CharToolBar.h"
#include "app/ZorvaneApp.h"
#include "core/Drawing.h"
#include "core/ZvnFile.h"
#include "document/CanvasSizeDlg.h"
#include "framework/CommandIds.h"
#include "settings/CharacterDlg.h"
#include "settings/GridDlg.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// A small drawing for the main window's picture: a sign and a cat.
const char* const kArt[] = {
    "+-----------------+", "| Z O R V A N E   |", "+-----------------+", "",
    "   /\\_/\\",          "  ( o.o )  text art", "   > ^ <   by hand",
};

CDrawing SampleDrawing() {
    CDrawing drawing(400, 208);
    int row = 1;
    for (const char* line : kArt) {
        for (int column = 0; line[column] != '\0'; ++column)
            if (line[column] != ' ')
                drawing.AddDrawPos((column + 2) * 8, row * 16, line[column]);
        ++row;
    }
    return drawing;
}

// Added to every picture's name before ".png": "@2x" for the pictures of a screen at twice the scale.
QString g_strSuffix;

bool Save(QWidget& widget, const QString& folder, const QString& name) {
    QApplication::processEvents();
    QString path = folder + QLatin1Char('/') + name;
    path.insert(path.size() - 4, g_strSuffix);
    if (widget.grab().save(path, "PNG"))
        return true;
    std::fprintf(stderr, "zorvane-screenshots: cannot write %s\n", qPrintable(path));
    return false;
}

// The offscreen platform says so for every window it cannot size by hints; nothing to do with us.
void QuietOffscreenNotes(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (text.startsWith(QLatin1String("This plugin does not support")))
        return;
    std::fprintf(stderr, "%s%s\n",
                 type == QtDebugMsg || type == QtInfoMsg ? "" : "zorvane-screenshots: ", qPrintable(text));
}

template <typename Dialog> bool SaveDialog(const QString& folder, const QString& name, QWidget* owner) {
    Dialog dialog(owner);
    dialog.show();
    return Save(dialog, folder, name);
}

} // namespace

int main(int argc, char* argv[]) {
    qInstallMessageHandler(QuietOffscreenNotes);
    // A private runtime folder, so the build touches nothing of the user's session.
    QTemporaryDir runtime;
    if (runtime.isValid())
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zorvane"));
    QApplication::setOrganizationName(QStringLiteral("Zorvane"));
    if (argc != 2 && argc != 3) {
        std::fputs("usage: zorvane-screenshots FOLDER [SUFFIX]\n", stderr);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (argc == 3)
        g_strSuffix = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(folder);

    QTemporaryDir scratch;
    const QString drawingPath = scratch.filePath(QStringLiteral("cat.zvn"));
    if (!scratch.isValid() || WriteZvnFile(drawingPath.toStdString(), SampleDrawing())) {
        std::fputs("zorvane-screenshots: cannot write the sample drawing\n", stderr);
        return 1;
    }

    CZorvaneApp app;
    app.InitInstance();
    CMainFrame* frame = app.GetMainFrame();
    frame->resize(720, 420);
    bool ok = Save(*frame, folder, QStringLiteral("main-empty.png"));
    if (!app.OpenDocumentFile(drawingPath))
        return 1;
    frame->OnCommand(ID_PEN);
    frame->m_wndCharBar->SetPaletteSel(14);
    ok = Save(*frame, folder, QStringLiteral("main-window.png")) && ok;

    ok = SaveDialog<CCanvasSizeDlg>(folder, QStringLiteral("canvas-size.png"), frame) && ok;
    ok = SaveDialog<CGridDlg>(folder, QStringLiteral("grid.png"), frame) && ok;
    ok = SaveDialog<CCharacterDlg>(folder, QStringLiteral("character.png"), frame) && ok;
    ok = SaveDialog<CAboutDlg>(folder, QStringLiteral("about.png"), frame) && ok;

    frame->close();
    app.ExitInstance();
    return ok ? 0 : 1;
}
