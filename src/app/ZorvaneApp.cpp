#include "ZorvaneApp.h"

#include "AboutDlg.h"
#include "AppIdentity.h"
#include "ChildFrame.h"
#include "DBusOpen.h"
#include "MainFrame.h"
#include "OpenQueue.h"
#include "document/DocumentFile.h"
#include "document/PictureDlg.h"
#include "document/PictureReading.h"
#include "document/ZorvaneDoc.h"
#include "framework/CommandIds.h"
#include "framework/MessageBox.h"
#include "framework/Modal.h"
#include "framework/Services.h"
#include "framework/Skin.h"
#include "help/Help.h"
#include "picture/PictureFile.h"
#include "recovery/Recovery.h"
#include "recovery/TerminationSignals.h"
#include "settings/Settings.h"
#include "view/ZorvaneView.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMdiArea>
#include <QRegularExpression>
#include <QSessionManager>
#include <QTimer>

#include <cstdio>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

static void InitResources() {
    // The resources live in a static library: make sure the linker keeps them.
    Q_INIT_RESOURCE(zorvane);
}

CZorvaneApp::CZorvaneApp(std::unique_ptr<CServices> services, std::unique_ptr<CRecovery> recovery)
    : m_pServices(std::move(services)), m_servicesInForce(*m_pServices),
      m_pRecovery(recovery ? std::move(recovery) : std::make_unique<CRecovery>()), m_pOpenQueue(new COpenQueue(this)) {
    InitResources();
    MapCommand(ID_APP_ABOUT, [this] { OnAppAbout(); });
    MapCommand(ID_FILE_NEW, [this] { OnFileNew(); });
    MapCommand(ID_FILE_OPEN, [this] { OnFileOpen(); });
    // The copies Later kept are offered again by the start's own question, only while they wait.
    MapCommand(ID_FILE_RECOVER, [this] { OfferRecovery(); });
    MapUpdate(ID_FILE_RECOVER, [this](CCmdUI& ui) { ui.Show(m_pRecovery->CopiesWait()); });
    MapCommand(ID_APP_EXIT, [this] {
        if (m_pMainFrame)
            m_pMainFrame->close();
    });
    for (int i = 0; i < m_recentFileList.GetSize(); ++i) {
        MapCommand(ID_FILE_MRU_FILE1 + i, [this, i] { OnOpenRecentFile(i); });
        MapUpdate(ID_FILE_MRU_FILE1 + i, [this, i](CCmdUI& ui) { ui.Enable(i < m_recentFileList.GetCount()); });
    }
}

CZorvaneApp::~CZorvaneApp() {
    m_pRecovery->Finish(); // the application object goes only at a clean end
    // Files opened so far in a batch still under way stay in the recent lists.
    m_recentFileList.WriteHeldNow();
    Help::CloseWindow(); // the help window belongs to no other window, so it goes with the program
}

namespace {

// Whether the command line (the program's name first) names a file: anything but an option.
bool NamesFiles(const QStringList& arguments) {
    bool optionsEnded = false;
    for (const QString& argument : arguments.mid(1)) {
        if (optionsEnded || !argument.startsWith(u'-'))
            return true;
        optionsEnded = argument == QLatin1String("--");
    }
    return false;
}

} // namespace

bool CZorvaneApp::InitInstance(const QStringList& arguments, const SActivation& launch) {
    // The program always starts with no document; a user who named files is told how to open them.
    if (NamesFiles(arguments))
        std::fputs("zorvane: files named on the command line are not opened; to open them, run: zorvane-open "
                   "FILE...\n",
                   stderr);
    // One program per user session: a second start brings the first to the front and ends, before
    // it has made anything or touched the recovery folder.
    if (!CDBusOpenAdaptor::Register(this, launch))
        return false;
    QGuiApplication::setWindowIcon(AppIdentity::Icon()); // windows of no other window (help) show it too
    Skin::Startup();
    Skin::LoadSkin(QStringLiteral("Corona"));
    m_recentFileList.ReadList();
    m_recentFileList.ShareWithDesktop(QStringLiteral("application/x-zorvane"),
                                      {QStringLiteral("Zorvane"), QStringLiteral("zorvane-open %u")});
    m_pMainFrame = std::make_unique<CMainFrame>(this, *m_pServices);
    m_pServices->mainWindow = m_pMainFrame.get();
    Skin::AttachWindow(m_pMainFrame.get(), QStringLiteral("MainFrame"));
    m_pSignals = std::make_unique<CTerminationSignals>();
    connect(m_pSignals.get(), &CTerminationSignals::received, this, &CZorvaneApp::OnTerminationSignal);
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        const bool interaction = manager.allowsInteraction();
        if (!CommitData(interaction))
            manager.cancel();
        else if (interaction)
            manager.release();
    });
    m_pMainFrame->show();
    // Asked once the main frame is on screen, from the event loop.
    QTimer::singleShot(0, this, [this] { OfferRecovery(); });
    return true;
}

int CZorvaneApp::ExitInstance() {
    Skin::Shutdown();
    m_pRecovery->Finish();
    return 0;
}

void CZorvaneApp::OnTerminationSignal(int signalNumber) {
    m_pRecovery->WriteAllNow();
    // Files opened so far in a batch still under way stay in the recent lists.
    m_recentFileList.WriteHeldNow();
    CTerminationSignals::EndBy(signalNumber);
}

bool CZorvaneApp::CommitData(bool interactionAllowed) {
    if (!interactionAllowed) {
        m_pRecovery->KeepAtExit();
        return true;
    }
    return SaveAllModified();
}

QList<CZorvaneDoc*> CZorvaneApp::GetDocuments() const {
    QList<CZorvaneDoc*> docs;
    for (const auto& doc : m_documents)
        if (doc)
            docs.append(doc);
    return docs;
}

CChildFrame* CZorvaneApp::CreateFrame(CZorvaneDoc* doc) {
    auto* frame = new CChildFrame;
    auto* view = new CZorvaneView(doc, frame);
    frame->SetView(view);
    connect(doc, &CZorvaneDoc::closeAllFrames, frame, &CChildFrame::CloseWithoutAsking);
    connect(doc, &CZorvaneDoc::titleChanged, frame, [this, doc] { Renumber(doc); });
    // The windows left after one closes are numbered again (the view has left its document by now).
    connect(view, &QObject::destroyed, doc, [this, doc] { Renumber(doc); });
    return frame;
}

void CZorvaneApp::Renumber(CZorvaneDoc* doc) {
    const QList<QWidget*> views = doc->GetViews();
    for (int i = 0; i < views.size(); ++i)
        if (auto* frame = CChildFrame::OfView(views.at(i)))
            frame->SetWindowNumber(i + 1, static_cast<int>(views.size()));
}

CZorvaneDoc* CZorvaneApp::CreateDocument() {
    auto* doc = new CZorvaneDoc;
    doc->setParent(this);
    connect(doc, &CZorvaneDoc::addToRecentFileList, this, [this](const QString& path) { m_recentFileList.Add(path); });
    m_pRecovery->Watch(doc);
    return doc;
}

CZorvaneDoc* CZorvaneApp::OnFileNew() {
    CZorvaneDoc* doc = CreateDocument();
    CChildFrame* frame = CreateFrame(doc);
    if (!doc->OnNewDocument()) {
        delete frame;
        delete doc;
        return nullptr;
    }
    // The number is taken only now, so a cancelled New does not use one up.
    doc->SetTitle(QStringLiteral("Zorvane%1").arg(++m_nUntitledCount));
    ShowNewDocument(doc, frame);
    return doc;
}

void CZorvaneApp::ShowNewDocument(CZorvaneDoc* doc, CChildFrame* frame) {
    m_documents.append(doc);
    connect(doc, &CZorvaneDoc::lastViewRemoved, doc, &QObject::deleteLater);
    frame->GetView()->OnInitialUpdate();
    Renumber(doc);
    m_pMainFrame->AddFrame(frame);
}

CZorvaneDoc* CZorvaneApp::OpenDocumentFile(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    for (CZorvaneDoc* doc : GetDocuments())
        // A document whose last window has just closed is on its way out and does not count.
        if (doc->GetPathName() == absolute && !doc->GetViews().isEmpty()) {
            if (auto* frame = CChildFrame::OfView(doc->GetViews().value(0)))
                m_pMainFrame->MdiArea()->setActiveSubWindow(frame);
            return doc;
        }
    CDrawing drawing;
    const SDocError error = CZorvaneDoc::ReadForOpening(absolute, drawing);
    // A file that is not a drawing but a picture becomes a drawing through the picture dialog. The
    // drawing format has no signature of its own: the common picture formats' signatures read as
    // a drawing's canvas size (a PNG as an empty drawing 1196314761 pixels wide), so a file that
    // begins with one is a picture even where the drawing reader takes it.
    if (!error || error.stage == SDocError::EStage::Format) {
        const PictureFile::EHead head = PictureFile::HeadOf(QFile::encodeName(absolute).toStdString());
        if (head == PictureFile::EHead::Signed || (error && head == PictureFile::EHead::Picture))
            return OpenPicture(absolute);
    }
    if (error) {
        ZMessageBox(DocErrorText(error, absolute));
        return nullptr;
    }
    CZorvaneDoc* doc = CreateDocument();
    CChildFrame* frame = CreateFrame(doc);
    doc->SetDrawing(std::move(drawing));
    doc->SetPathName(absolute); // heads the recent files
    ShowNewDocument(doc, frame);
    return doc;
}

CZorvaneDoc* CZorvaneApp::OpenPicture(const QString& path) {
    SPictureReading reading = ReadPictureToOpen(path, m_pMainFrame.get());
    if (reading.cancelled)
        return nullptr;
    PictureFile::SPicture& picture = reading.picture;
    if (!picture) {
        ZMessageBox(QString::fromStdString(picture.error));
        return nullptr;
    }
    // The art lies on the cells the pen and the keys use, where the picture conversion can take them.
    const Settings::SGrid grid = Settings::Grid();
    const bool cellsFit = grid.CellWidth() <= PictureConvert::kMaxCell && grid.CellHeight() <= PictureConvert::kMaxCell;
    std::optional<CDrawing> drawing =
        ConvertPictureWithDialog(std::move(picture.image), cellsFit ? grid.CellWidth() : Settings::kDefaultGridWidth,
                                 cellsFit ? grid.CellHeight() : Settings::kDefaultGridHeight, m_pMainFrame.get());
    if (!drawing)
        return nullptr;
    // A new drawing named after the picture, which is never written to: Save asks, proposing
    // NAME.zvn beside the picture, and the picture never joins the recent files.
    const QFileInfo file(path);
    CZorvaneDoc* doc = CreateDocument();
    CChildFrame* frame = CreateFrame(doc);
    doc->SetDrawing(std::move(*drawing));
    doc->SetTitle(file.completeBaseName());
    doc->SetSuggestedPath(file.dir().filePath(file.completeBaseName() + QStringLiteral(".zvn")));
    doc->SetModifiedFlag(true);
    ShowNewDocument(doc, frame);
    return doc;
}

// A recovered drawing takes back its file only where that is exactly what its description says: an
// absolute, clean path to a plain .zvn file (not a link) that the user owns. A crafted description
// could otherwise make the next Ctrl+S overwrite any file the user can write.
static bool IsOwnDrawingFile(const QString& path) {
    if (path.isEmpty() || !QDir::isAbsolutePath(path) || QDir::cleanPath(path) != path ||
        !path.endsWith(QLatin1String(".zvn"), Qt::CaseInsensitive))
        return false;
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

CZorvaneDoc* CZorvaneApp::OpenRecovered(SFoundSnapshot& snapshot) {
    try {
        snapshot.drawing.BuildIndexes(); // as opening a file does: now, where a lack of memory can be told
    } catch (const std::bad_alloc&) {
        ZMessageBox(QStringLiteral("out of memory"), EMbButtons::Ok, EMbIcon::Stop);
        return nullptr;
    }
    CZorvaneDoc* doc = CreateDocument();
    CChildFrame* frame = CreateFrame(doc);
    doc->SetDrawing(std::move(snapshot.drawing));
    if (IsOwnDrawingFile(snapshot.info.path)) {
        doc->SetPathName(snapshot.info.path);
    } else if (!snapshot.info.path.isEmpty()) {
        // The description names a file that is not plainly the user's drawing: it is only proposed.
        doc->SetTitle(QFileInfo(snapshot.info.path).fileName());
        doc->SetSuggestedPath(snapshot.info.path);
    } else {
        doc->SetTitle(snapshot.info.title);
        doc->SetSuggestedPath(snapshot.info.proposed); // only ever proposed, as above
        // New drawings of this run are numbered after a recovered "ZorvaneN".
        static const QRegularExpression untitled(QStringLiteral("^Zorvane(\\d+)$"));
        if (const QRegularExpressionMatch match = untitled.match(snapshot.info.title); match.hasMatch())
            m_nUntitledCount = std::max(m_nUntitledCount, match.captured(1).toInt());
    }
    doc->SetModifiedFlag(true);
    ShowNewDocument(doc, frame);
    return doc;
}

void CZorvaneApp::OfferRecovery() {
    m_pRecovery->OfferRestore([this](SFoundSnapshot& snapshot) { return OpenRecovered(snapshot); });
}

CChildFrame* CZorvaneApp::NewWindow(CZorvaneDoc* doc) {
    if (!doc)
        return nullptr;
    CChildFrame* frame = CreateFrame(doc);
    frame->GetView()->OnInitialUpdate();
    Renumber(doc);
    m_pMainFrame->AddFrame(frame);
    return frame;
}

bool CZorvaneApp::SaveAllModified() {
    for (CZorvaneDoc* doc : GetDocuments())
        // A document whose last window has closed has answered already and is on its way out.
        if (!doc->GetViews().isEmpty() && !doc->SaveModified())
            return false;
    return true;
}

void CZorvaneApp::OnAppAbout() {
    CAboutDlg dlg(m_pMainFrame.get());
    ZRunModal(dlg);
}

void CZorvaneApp::OnFileOpen() {
    SFileDialogRequest request;
    request.filters = CZorvaneDoc::OpenFileFilters();
    request.owner = m_pMainFrame.get();
    const QString path = ZChooseFile(request);
    if (!path.isEmpty())
        OpenDocumentFile(path);
}

void CZorvaneApp::OnOpenRecentFile(int index) {
    const QString path = m_recentFileList.GetPath(index);
    if (path.isEmpty())
        return;
    if (!OpenDocumentFile(path))
        m_recentFileList.Remove(index);
}
