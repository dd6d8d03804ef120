#pragma once

#include "MainFrame.h"
#include "framework/CmdTarget.h"
#include "framework/Services.h"
#include "framework/WindowActivation.h"
#include "recovery/Recovery.h"
#include "settings/RecentFileList.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

class CChildFrame;
class COpenQueue;
class CTerminationSignals;
class CZorvaneDoc;

// The application: start-up and shut-down, the document template (one document, frame and view
// for each new or opened drawing), and the commands New, Open, About, Exit and the recent files.
// It owns the program's services (see framework/Services.h) and keeps them in force for its life,
// the main frame, and (as their Qt parent) the open documents.
class CZorvaneApp : public QObject, public CCmdTarget {
    Q_OBJECT
public:
    // recovery: the keeper of recovery snapshots; without one, the program's own in the user's state folder.
    explicit CZorvaneApp(std::unique_ptr<CServices> services = std::make_unique<CServices>(),
                         std::unique_ptr<CRecovery> recovery = {});
    ~CZorvaneApp() override;

    // Builds and shows the main frame with no document open; once it shows, offers the drawings an
    // ended run left unsaved. A file named on the command line is not opened: one line on standard
    // error says so, and that zorvane-open opens it. Where the session runs a Zorvane already, brings
    // that one to the front with the launch's permission instead, and gives false: nothing was built.
    bool InitInstance(const QStringList& arguments = {}, const SActivation& launch = {});
    // A clean exit: removes this run's recovery snapshots. Gives the exit code.
    int ExitInstance();

    CMainFrame* GetMainFrame() const { return m_pMainFrame.get(); }
    CServices& GetServices() const { return *m_pServices; }
    CRecentFileList& GetRecentFileList() { return m_recentFileList; }
    const CRecentFileList& GetRecentFileList() const { return m_recentFileList; }
    QList<CZorvaneDoc*> GetDocuments() const;
    // Where files handed over together (the desktop's Open call, a drop) wait for their turn to open.
    COpenQueue& GetOpenQueue() const { return *m_pOpenQueue; }

    // File New through the template: document, frame, view, then the new-document step.
    CZorvaneDoc* OnFileNew();
    // Opens a file as File Open does once a name is chosen; an open file's window is activated. A
    // file that is not a drawing but a picture goes to OpenPicture.
    CZorvaneDoc* OpenDocumentFile(const QString& path);
    // Reads the picture at path and asks how to turn it into art: OK makes a new, modified drawing
    // titled by the picture's name, without a file. Null when the picture cannot be read (its
    // message shown) or the user cancelled.
    CZorvaneDoc* OpenPicture(const QString& path);
    // A further window on an open document.
    CChildFrame* NewWindow(CZorvaneDoc* doc);
    // Opens a drawing an ended run left unsaved as a modified document with its file and title:
    // Save writes to that file (Save As first for a drawing that never had one).
    CZorvaneDoc* OpenRecovered(SFoundSnapshot& snapshot);

    CRecovery& GetRecovery() const { return *m_pRecovery; }
    // The recovery question: at start, and from File > Recover Drawings... while copies wait.
    void OfferRecovery();
    // A session manager ends the session: with questions allowed, the save question for every modified
    // document (false when the user cancelled); without, their snapshots are written.
    bool CommitData(bool interactionAllowed);

    // Asks about every modified document, one after the other in the order they were opened or
    // created; false when the user cancelled.
    bool SaveAllModified();

    void OnAppAbout();
    void OnFileOpen();

private:
    CZorvaneDoc* CreateDocument();
    CChildFrame* CreateFrame(CZorvaneDoc* doc);
    // The last steps of New and Open: the document joins the list, its window is sized and shown.
    void ShowNewDocument(CZorvaneDoc* doc, CChildFrame* frame);
    void Renumber(CZorvaneDoc* doc);
    void OnOpenRecentFile(int index);
    // SIGTERM or SIGHUP: snapshots of every modified document, then the end a crash would be.
    void OnTerminationSignal(int signalNumber);

    std::unique_ptr<CServices> m_pServices;
    CServices::CScope m_servicesInForce;
    CRecentFileList m_recentFileList{3};
    QList<QPointer<CZorvaneDoc>> m_documents; // in the order opened; each goes with its last view
    int m_nUntitledCount = 0;
    std::unique_ptr<CRecovery> m_pRecovery;
    std::unique_ptr<CTerminationSignals> m_pSignals;
    COpenQueue* m_pOpenQueue;                 // a child: it goes with the application
    std::unique_ptr<CMainFrame> m_pMainFrame; // last: it goes first, while all the rest still stands
};
