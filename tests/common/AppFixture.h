#pragma once

// The running program for GUI tests: a fresh settings store, the application with services that
// answer nothing, its main frame shown and active.

#include "CanvasSizeAnswer.h"
#include "TestEnv.h"
#include "app/CharToolBar.h"
#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "app/ZorvaneApp.h"
#include "core/DefaultCanvas.h"
#include "document/ZorvaneDoc.h"
#include "framework/CommandIds.h"
#include "view/ZorvaneView.h"

#include <QComboBox>
#include <QEventLoop>
#include <QFile>
#include <QKeySequence>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace ZorvaneTest {

class CAppFixture {
public:
    // arguments: the command line the program starts with.
    explicit CAppFixture(const QStringList& arguments = {}) {
        ClearSettings();
        m_app = std::make_unique<CZorvaneApp>(UnansweredServices());
        QVERIFY(m_app->InitInstance(arguments));
        QVERIFY(QTest::qWaitForWindowActive(Frame()));
    }
    // Closes every document window without asking, then the program.
    ~CAppFixture() {
        for (CChildFrame* frame : Frame()->GetFrames())
            frame->CloseWithoutAsking();
        m_app.reset();
    }
    CAppFixture(const CAppFixture&) = delete;
    CAppFixture& operator=(const CAppFixture&) = delete;

    CZorvaneApp& App() const { return *m_app; }
    CMainFrame* Frame() const { return m_app->GetMainFrame(); }
    CServices& Services() const { return m_app->GetServices(); }

    // File New with the canvas-size dialog answered OK on the given size.
    CZorvaneDoc* NewDrawing(int width = kDefaultCanvasWidth, int height = kDefaultCanvasHeight) {
        const CModalAnswer answer([width, height](QDialog& d) { return AnswerCanvasSize(d, width, height); },
                                  Services());
        return m_app->OnFileNew();
    }
    // The same, once its canvas is on the screen.
    CZorvaneDoc* NewShownDrawing(int width, int height) {
        CZorvaneDoc* doc = NewDrawing(width, height);
        return doc && QTest::qWaitForWindowExposed(ActiveView()) ? doc : nullptr;
    }

    // Addresses dropped on the main window, as a file manager drops them.
    void Drop(const QList<QUrl>& urls) const {
        QMimeData data;
        data.setUrls(urls);
        const QPoint at = Frame()->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Frame(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Frame(), &drop);
    }
    void DropFiles(const QStringList& paths) const {
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls.append(QUrl::fromLocalFile(path));
        Drop(urls);
    }

    // The view of the active document window; null without one.
    CZorvaneView* ActiveView() const {
        CChildFrame* frame = Frame()->GetActiveFrame();
        return frame ? frame->GetView() : nullptr;
    }
    // The character palette of the tool bar, and a character chosen in it as the user would.
    QComboBox* Palette() const { return Frame()->m_wndCharBar->m_wndPalette; }
    void ChooseCharacter(const QString& ch) const { Palette()->setCurrentIndex(Palette()->findText(ch)); }

private:
    std::unique_ptr<CZorvaneApp> m_app;
};

// A test class that starts the program afresh for each of its tests, with short ways to its parts.
class CAppTest {
protected:
    std::unique_ptr<CAppFixture> m_fixture;
    CMainFrame* Frame() const { return m_fixture->Frame(); }
    CZorvaneView* View() const { return m_fixture->ActiveView(); }
    QComboBox* Palette() const { return m_fixture->Palette(); }
    // The keys of the accelerator table, pressed on the canvas as a user would: after a pause, in
    // which the program falls idle and brings its commands' states up to date.
    void Press(const QKeySequence& keys) const {
        View()->setFocus(Qt::TabFocusReason);
        QEventLoop pause; // waits for a timer, so the event loop blocks: the program falls idle
        QTimer::singleShot(1, &pause, &QEventLoop::quit);
        pause.exec();
        QTest::keySequence(View(), keys);
    }
    // The text file the Export command writes for the active drawing.
    QByteArray Exported() const {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.txt"));
        const CFileAnswer answer([&path](const SFileDialogRequest&) { return path; }, m_fixture->Services());
        Frame()->OnCommand(ID_EXPORT_TEXT);
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(nothing written)");
    }
};

} // namespace ZorvaneTest
