// zorvane-screenshots: pictures of the real program for the guide and the software centres. It builds
// the main window with a drawing open and each dialog offscreen, and writes what they paint to PNG
// files in the folder named on its command line. The build runs it with a private settings folder
// and no session bus.

#include "app/AboutDlg.h"
#include "app/CharToolBar.h"
#include "app/ChildFrame.h"
#include "app/ZorvaneApp.h"
#include "core/CellShapes.h"
#include "core/Drawing.h"
#include "core/ZvnFile.h"
#include "document/CanvasSizeDlg.h"
#include "document/PictureDlg.h"
#include "document/ZorvaneDoc.h"
#include "framework/CommandIds.h"
#include "framework/Services.h"
#include "settings/CharacterDlg.h"
#include "settings/GridDlg.h"
#include "view/ZorvaneView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QRadialGradient>
#include <QTemporaryDir>
#include <QThread>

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

// A picture for the page on pictures: a shaded ball, a dark triangle and a bar, no text (no font
// of the build machine's in it). 320 x 200, drawn at scale times as many pixels each way.
QImage SamplePicture(int scale = 1) {
    QImage image(320 * scale, 200 * scale, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QRadialGradient light(QPointF(100, 100), 85, QPointF(70, 65));
    light.setColorAt(0, QColor(245, 245, 245));
    light.setColorAt(1, QColor(25, 25, 25));
    painter.setBrush(light);
    painter.drawEllipse(QPointF(100, 100), 80, 80);
    painter.setBrush(QColor(40, 40, 40));
    painter.drawPolygon(QPolygonF({QPointF(200, 170), QPointF(250, 40), QPointF(300, 170)}));
    painter.setBrush(QColor(120, 120, 120));
    painter.drawRect(QRectF(10, 185, 300, 10));
    return image;
}

// Lets the picture dialog's conversion thread finish and its preview show.
bool WaitForPreview(QDialog& dialog) {
    const QLabel* preview = nullptr;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        if (label->accessibleName() == QLatin1String("Preview"))
            preview = label;
    QElapsedTimer waited;
    waited.start();
    while (preview && preview->pixmap().isNull() && waited.elapsed() < 60000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return preview && !preview->pixmap().isNull();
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

    // A selection, and the block copied from it floating where it will be placed.
    CChildFrame* child = frame->GetActiveFrame();
    if (CZorvaneView* view = child ? child->GetView() : nullptr) {
        view->SetSelection(QRect(2, 1, 6, 3));
        ok = Save(*frame, folder, QStringLiteral("selection.png")) && ok;
        frame->OnCommand(ID_EDIT_COPY);
        view->SetSelection(QRect(12, 3, 1, 1));
        frame->OnCommand(ID_EDIT_PASTE);
        ok = Save(*frame, folder, QStringLiteral("paste-floating.png")) && ok;
        view->DropFloating();
        view->SetSelection(std::nullopt);
        // A box from the rectangle tool and a line across it, joined at both crossings.
        if (CZorvaneDoc* doc = view->GetDocument()) {
            frame->OnCommand(ID_RECTANGLE);
            doc->DrawStrokes(8, 16, CellShapes::Box({33, 2}, {45, 6}, CellShapes::EBoxStyle::Plain, '#', false), true);
            doc->DrawStrokes(8, 16, CellShapes::Line({30, 4}, {48, 4}), true);
            ok = Save(*frame, folder, QStringLiteral("shape-tools.png")) && ok;
            doc->Undo();
            doc->Undo();
        }
    } else {
        ok = false;
    }

    ok = SaveDialog<CCanvasSizeDlg>(folder, QStringLiteral("canvas-size.png"), frame) && ok;
    ok = SaveDialog<CGridDlg>(folder, QStringLiteral("grid.png"), frame) && ok;
    ok = SaveDialog<CCharacterDlg>(folder, QStringLiteral("character.png"), frame) && ok;
    ok = SaveDialog<CAboutDlg>(folder, QStringLiteral("about.png"), frame) && ok;

    // From a picture: the picture, the dialog on it, and the drawing it makes.
    const QImage picture = SamplePicture();
    const QString picturePath = scratch.filePath(QStringLiteral("ball.png"));
    // The picture as the guide shows it, at the screen's scale like the others.
    const QImage shown = SamplePicture(qRound(qapp.devicePixelRatio()));
    ok = picture.save(picturePath, "PNG") &&
         shown.save(folder + QStringLiteral("/picture-before") + g_strSuffix + QStringLiteral(".png"), "PNG") && ok;
    {
        CPictureDlg dialog(picture, 8, 16, frame);
        dialog.show();
        ok = WaitForPreview(dialog) && Save(dialog, folder, QStringLiteral("picture-dialog.png")) && ok;
    }
    {
        const CServiceOverride<&CServices::runModal> pressOk([](QDialog& dialog) {
            dialog.show();
            if (!WaitForPreview(dialog))
                return int(QDialog::Rejected);
            dialog.accept();
            return int(QDialog::Accepted);
        });
        ok = app.OpenDocumentFile(picturePath) != nullptr && ok;
    }
    ok = Save(*frame, folder, QStringLiteral("picture-after.png")) && ok;
    for (CZorvaneDoc* doc : app.GetDocuments())
        doc->SetModifiedFlag(false); // nothing to ask about as the window closes

    frame->close();
    app.ExitInstance();
    return ok ? 0 : 1;
}
