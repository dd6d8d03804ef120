#pragma once

// The running program for GUI tests: a fresh settings store, the application with services that
// answer nothing, its main frame shown and active.

#include "CanvasSizeAnswer.h"
#include "TestEnv.h"
#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "app/ZorvaneApp.h"
#include "core/DefaultCanvas.h"
#include "document/ZorvaneDoc.h"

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

private:
    std::unique_ptr<CZorvaneApp> m_app;
};

} // namespace ZorvaneTest
