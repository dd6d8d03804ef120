#pragma once

#include "MainFrame.h"
#include "framework/CmdTarget.h"
#include "framework/Services.h"
#include "settings/RecentFileList.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

class CChildFrame;
class CZorvaneDoc;

// The application: start-up and shut-down, the document template (one document, frame and view
// for each new or opened drawing), and the commands New, Open, About, Exit and the recent files.
// It owns the program's services (see framework/Services.h) and keeps them in force for its life,
// the main frame, and (as their Qt parent) the open documents.
class CZorvaneApp : public QObject, public CCmdTarget {
    Q_OBJECT
public:
    explicit CZorvaneApp(std::unique_ptr<CServices> services = std::make_unique<CServices>());
    ~CZorvaneApp() override;

    // Builds and shows the main frame with no document open. The command line is read and
    // discarded: a file named on it is not opened.
    bool InitInstance(const QStringList& arguments = {});
    // Writes the recent-file list back. Gives the exit code.
    int ExitInstance();

    CMainFrame* GetMainFrame() const { return m_pMainFrame.get(); }
    CServices& GetServices() const { return *m_pServices; }
    CRecentFileList& GetRecentFileList() { return m_recentFileList; }
    const CRecentFileList& GetRecentFileList() const { return m_recentFileList; }
    QList<CZorvaneDoc*> GetDocuments() const;

    // File New through the template: document, frame, view, then the new-document step.
    CZorvaneDoc* OnFileNew();
    // Opens a file as File Open does once a name is chosen; an open file's window is activated.
    CZorvaneDoc* OpenDocumentFile(const QString& path);
    // A further window on an open document.
    CChildFrame* NewWindow(CZorvaneDoc* doc);

    void OnAppAbout();
    void OnFileOpen();

private:
    CZorvaneDoc* CreateDocument();
    CChildFrame* CreateFrame(CZorvaneDoc* doc);
    // The last steps of New and Open: the document joins the list, its window is sized and shown.
    void ShowNewDocument(CZorvaneDoc* doc, CChildFrame* frame);
    void Renumber(CZorvaneDoc* doc);
    void OnOpenRecentFile(int index);

    std::unique_ptr<CServices> m_pServices;
    CServices::CScope m_servicesInForce;
    CRecentFileList m_recentFileList{3};
    QList<QPointer<CZorvaneDoc>> m_documents; // in the order opened; each goes with its last view
    int m_nUntitledCount = 0;
    std::unique_ptr<CMainFrame> m_pMainFrame; // last: it goes first, while all the rest still stands
};
