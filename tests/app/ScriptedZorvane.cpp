// The program as it ships, in a build for tests that start it as a child process: the same start,
// event loop and exit (RunZorvane), with the application's services answering in place of a user
// (installed through RunZorvane's prepare step), and a line protocol on standard input to work it
// as a user would. It is built with the tests only and
// never installed; the program itself reads nothing of the kind.
//
// Arguments: --answer recover|discard|later  the answer to the recovery question at start; the rest
// is the program's own command line.
// Commands, one a line, each answered by "ok" once done:
//   new               File New, the canvas size dialog answered with OK
//   char C            chooses C on the character palette
//   click X Y         the pen, and a click on the active document window, over canvas pixel (X, Y)
//   open PATH         opens a file as File Open does once the name is chosen
//   queue PATH|PATH   hands files over together, as the desktop's Open call does (answered at
//                     once; they open in turn afterwards)
//   dump              "doc TITLE|PATH|MODIFIED|x,y,c;x,y,c;..." for every document, then "ok"
// Every message box is printed as "message: TEXT" (line breaks as " / ") when it is shown.

#include "app/CharToolBar.h"
#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "app/OpenQueue.h"
#include "app/Run.h"
#include "app/ZorvaneApp.h"
#include "document/ZorvaneDoc.h"
#include "framework/CommandIds.h"
#include "framework/MessageBox.h"
#include "framework/Modal.h"
#include "framework/Services.h"
#include "view/ZorvaneView.h"

#include "TestEnv.h"

#include <QComboBox>
#include <QSocketNotifier>
#include <QtTest>

#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

void Say(const QString& line) {
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

int AnswerOf(const QString& answer) {
    if (answer == QLatin1String("recover"))
        return IDYES;
    if (answer == QLatin1String("discard"))
        return IDNO;
    return IDCANCEL;
}

QString Dump(const CZorvaneDoc* doc) {
    QStringList records;
    for (const CDrawPos& p : doc->GetDrawing().Records())
        records.append(QStringLiteral("%1,%2,%3").arg(p.GetX()).arg(p.GetY()).arg(QChar(p.GetChar())));
    return QStringLiteral("doc %1|%2|%3|%4")
        .arg(doc->GetTitle(), doc->GetPathName(), QString::number(doc->IsModified()), records.join(u';'));
}

void Run(CZorvaneApp& app, const QString& line) {
    const QString command = line.section(u' ', 0, 0);
    const QString rest = line.section(u' ', 1);
    CMainFrame* frame = app.GetMainFrame();
    if (command == QLatin1String("new")) {
        app.OnFileNew();
    } else if (command == QLatin1String("char")) {
        QComboBox* palette = frame->m_wndCharBar->m_wndPalette;
        palette->setCurrentIndex(palette->findText(rest));
    } else if (command == QLatin1String("click")) {
        frame->OnCommand(ID_PEN);
        CZorvaneView* view = frame->GetActiveFrame()->GetView();
        const QPoint at(CZorvaneView::kCanvasOffset + rest.section(u' ', 0, 0).toInt(),
                        CZorvaneView::kCanvasOffset + rest.section(u' ', 1, 1).toInt());
        QTest::mousePress(view, Qt::LeftButton, {}, at);
        QTest::mouseRelease(view, Qt::LeftButton, {}, at);
    } else if (command == QLatin1String("open")) {
        app.OpenDocumentFile(rest);
    } else if (command == QLatin1String("queue")) {
        app.GetOpenQueue().Append(rest.split(u'|'));
    } else if (command == QLatin1String("dump")) {
        for (const CZorvaneDoc* doc : app.GetDocuments())
            Say(Dump(doc));
    }
    Say(QStringLiteral("ok"));
}

} // namespace

int main(int argc, char* argv[]) {
    // The program gets its command line without this build's own arguments.
    int answer = IDCANCEL;
    std::vector<char*> programArgs{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--answer") == 0 && i + 1 < argc)
            answer = AnswerOf(QString::fromLocal8Bit(argv[++i]));
        else
            programArgs.push_back(argv[i]);
    }
    int programArgc = int(programArgs.size());
    programArgs.push_back(nullptr);
    return RunZorvane(programArgc, programArgs.data(), [answer](CZorvaneApp& app) {
        // The test hook: the application's services answer instead of a user.
        CServices& services = app.GetServices();
        services.runModal = ZorvaneTest::PressOk;
        services.chooseFile = [](const SFileDialogRequest&) { return QString(); };
        services.messageBox = [answer](const SMessageBoxRequest& request) {
            Say(QStringLiteral("message: ") + QString(request.text).replace(u'\n', QStringLiteral(" / ")));
            // The recovery question is the one that lists drawings; asked whether to delete them
            // after all, the script is sure.
            if (request.items)
                return answer;
            return request.buttonTexts.isEmpty() ? int(IDOK) : int(IDYES);
        };
        auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &app);
        QObject::connect(input, &QSocketNotifier::activated, &app, [&app, input] {
            static QByteArray pending;
            char chunk[4096];
            const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
            if (n <= 0) {
                input->setEnabled(false); // the test has gone
                return;
            }
            pending.append(chunk, n);
            for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
                const QString line = QString::fromLocal8Bit(pending.left(end)).trimmed();
                pending.remove(0, end + 1);
                Run(app, line);
            }
        });
    });
}
