#include "Recovery.h"

#include "document/DocumentFile.h"
#include "document/ZorvaneDoc.h"
#include "framework/MessageBox.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

#include <new>
#include <unistd.h>

CRecovery::CRecovery(const QString& folder, int delayMs, WriteFn write)
    : m_folder(folder), m_writer(
                            write ? std::move(write) : WriteFn([this](const CSnapshotWriter::SJob& job) {
                                return m_folder.Write(job.name, job.info, job.copy->records);
                            }),
                            [this](const QString& name) { m_folder.Remove(name); },
                            [this](const QString&, const SDocError&) {
                                QMetaObject::invokeMethod(this, &CRecovery::OnWritten, Qt::QueuedConnection);
                            }) {
    m_delay.setSingleShot(true);
    m_delay.setInterval(delayMs);
    connect(&m_delay, &QTimer::timeout, this, &CRecovery::OnDelay);
}

CRecovery::~CRecovery() { m_writer.WaitIdle(); }

void CRecovery::Watch(CZorvaneDoc* doc) {
    if (!doc || m_docs.contains(doc))
        return;
    m_docs.insert(doc, SDocState{doc, {}, {}, false, false, false, false});
    connect(doc, &CZorvaneDoc::cellsChanged, this, [this, doc] { OnChanged(doc); });
    connect(doc, &CZorvaneDoc::modifiedChanged, this, [this, doc](bool modified) {
        if (modified)
            OnChanged(doc);
    });
    // Undone or redone back to where it was saved: the copy has nothing left to keep.
    connect(doc, &CZorvaneDoc::backToSaved, this, [this, doc] { OnSaved(doc); });
    connect(doc, &CZorvaneDoc::saved, this, [this, doc](const QString&, bool success) {
        if (success)
            OnSaved(doc);
    });
    connect(doc, &QObject::destroyed, this, &CRecovery::OnDocumentGone);
    if (doc->IsModified())
        OnChanged(doc);
}

void CRecovery::OnChanged(CZorvaneDoc* doc) {
    const auto it = m_docs.find(doc);
    if (it == m_docs.end() || !doc->IsModified())
        return;
    it->dirty = true;
    m_bKeep = false; // the session goes on after all: snapshots follow the documents again
    // Not restarted by further changes: drawing without a pause still gets its snapshots.
    if (!m_delay.isActive())
        m_delay.start();
}

void CRecovery::OnSaved(CZorvaneDoc* doc) {
    const auto it = m_docs.find(doc);
    if (it == m_docs.end() || doc->IsModified())
        return;
    // The file on disk holds the drawing now.
    it->dirty = false;
    RemoveSnapshot(*it);
}

void CRecovery::OnDocumentGone(QObject* doc) {
    const auto it = m_docs.find(doc);
    if (it == m_docs.end())
        return;
    // Closed, whether saved, unmodified or answered "No": its snapshot has nothing left to keep,
    // unless the session has ended without asking.
    if (!m_bKeep)
        RemoveSnapshot(*it);
    m_docs.erase(it);
}

void CRecovery::RemoveSnapshot(SDocState& state) {
    if (!state.onDisk && !state.busy)
        return;
    // Queued behind any write of the same snapshot, so a write that is under way cannot bring it back.
    m_writer.Remove(state.name);
    state.onDisk = false;
}

void CRecovery::OnDelay() {
    OnWritten();
    for (auto it = m_docs.begin(); it != m_docs.end(); ++it)
        if (it->dirty && !it->busy && it->doc)
            TakeSnapshot(it->doc);
}

bool CRecovery::TakeSnapshot(CZorvaneDoc* doc) {
    const auto it = m_docs.find(doc);
    if (it == m_docs.end() || it->busy || !doc->IsModified())
        return false;
    return Copy(*it);
}

bool CRecovery::Copy(SDocState& state) {
    if (const int error = m_folder.Open(); error != 0) {
        ReportFailure(SDocError::FromErrno(error), m_folder.Path(), m_bFolderFailureReported);
        return false;
    }
    m_bFolderFailureReported = false;
    if (state.name.isEmpty())
        state.name = m_folder.NewSnapshotName();
    const CDrawing& drawing = state.doc->GetDrawing();
    try {
        if (!state.copy)
            state.copy = std::make_shared<CSnapshotWriter::SCopy>();
        // Copied in runs of living records, a block copy each, into memory kept from the last snapshot.
        const CDrawing::CRecordRange records = drawing.Records();
        std::vector<CDrawPos>& copy = state.copy->records;
        copy.clear();
        copy.reserve(records.size());
        records.ForEachRun([&copy](std::span<const CDrawPos> run) { copy.insert(copy.end(), run.begin(), run.end()); });
    } catch (const std::bad_alloc&) {
        state.copy.reset();
        ReportFailure(SDocError::FromWrite(EZvnError::NoMemory), m_folder.DrawingFile(state.name),
                      state.failureReported);
        return false;
    }
    SSnapshotInfo info;
    info.path = state.doc->GetPathName();
    info.title = state.doc->GetTitle();
    info.proposed = state.doc->GetSuggestedPath();
    info.width = drawing.GetWidth();
    info.height = drawing.GetHeight();
    info.time = QDateTime::currentDateTimeUtc();
    info.pid = ::getpid();
    state.copy->finished.store(false, std::memory_order_relaxed);
    try {
        m_writer.Write({state.name, std::move(info), state.copy});
    } catch (const std::bad_alloc&) {
        state.copy->finished.store(true, std::memory_order_relaxed);
        ReportFailure(SDocError::FromWrite(EZvnError::NoMemory), m_folder.DrawingFile(state.name),
                      state.failureReported);
        return false;
    }
    // Marked only once the job is queued, so a failure above leaves the document as it was.
    state.dirty = false;
    state.busy = true;
    state.onDisk = true;
    return true;
}

void CRecovery::OnWritten() {
    for (auto it = m_docs.begin(); it != m_docs.end(); ++it)
        Collect(*it);
}

void CRecovery::Collect(SDocState& state) {
    if (!state.busy || !state.copy->finished.load(std::memory_order_acquire))
        return;
    state.busy = false;
    if (const SDocError error = state.copy->result) {
        ReportFailure(error, m_folder.DrawingFile(state.name), state.failureReported);
        state.dirty = true; // tried again when the delay runs out
    } else {
        state.failureReported = false;
    }
    // Changed while its records were being written, or not written: its next snapshot is due.
    if (state.dirty && !m_delay.isActive())
        m_delay.start();
}

bool CRecovery::IsSafe(SDocState& state) {
    Collect(state);
    // Only a finished write whose drawing file reads back whole counts.
    return !state.busy && state.onDisk && state.copy && !state.copy->result &&
           m_folder.IsWhole(state.name, state.copy->records.size());
}

void CRecovery::ReportFailure(const SDocError& error, const QString& file, bool& reported) {
    // Said once per document (or once for the folder), not at every attempt; a later success makes a
    // new failure worth telling again.
    if (reported)
        return;
    reported = true;
    const QString cause =
        error.format == EZvnError::NoMemory ? QStringLiteral("There is not enough memory.") : DocErrorText(error, file);
    ZMessageBox(QStringLiteral("Zorvane cannot keep recovery copies of the open drawings. %1\n"
                               "Your files are not affected, but until this is solved a crash can lose "
                               "unsaved changes.")
                    .arg(cause));
}

void CRecovery::WriteAllNow() {
    m_delay.stop();
    m_writer.WaitIdle();
    for (auto it = m_docs.begin(); it != m_docs.end(); ++it) {
        if (!it->doc || !it->doc->IsModified())
            continue;
        // The writer is idle: a write still marked busy has finished, its report is only on its way.
        Collect(*it);
        Copy(*it);
    }
    m_writer.WaitIdle();
}

void CRecovery::KeepAtExit() {
    WriteAllNow();
    m_bKeep = true;
}

void CRecovery::Finish() {
    m_delay.stop();
    if (m_bKeep) { // the session has ended without asking: the snapshots are all there is
        m_writer.WaitIdle();
        m_folder.Close();
        return;
    }
    for (auto it = m_docs.begin(); it != m_docs.end(); ++it)
        RemoveSnapshot(*it);
    m_writer.WaitIdle();
    m_folder.RemoveOwnSnapshots();
    m_folder.Close();
}

QString CRecovery::RestoreQuestion(qsizetype n) {
    if (n == 1)
        return QStringLiteral("Zorvane was closed while 1 drawing had unsaved changes. Recover it?");
    return QStringLiteral("Zorvane was closed while %1 drawings had unsaved changes. Recover them?").arg(n);
}

void CRecovery::ReportDamaged(const QList<SDamagedSnapshot>& damaged) {
    if (damaged.isEmpty())
        return;
    // A few names and a count: the box must fit on the screen however many there are.
    constexpr qsizetype kListed = 5;
    QStringList lines;
    for (qsizetype i = 0; i < std::min(damaged.size(), kListed); ++i)
        lines.append(QStringLiteral("%1: %2").arg(damaged.at(i).name, damaged.at(i).message));
    if (damaged.size() > kListed)
        lines.append(QStringLiteral("and %1 more, %2 in all.").arg(damaged.size() - kListed).arg(damaged.size()));
    ZMessageBox(QStringLiteral("These recovery snapshots cannot be read and have been moved to %1:\n%2")
                    .arg(m_folder.Path() + QStringLiteral("/damaged"), lines.join(u'\n')));
}

QString CRecovery::RestoreItem(const SSnapshotInfo& info) {
    return QStringLiteral("%1, %2").arg(info.title.isEmpty() ? QFileInfo(info.path).fileName() : info.title,
                                        QLocale().toString(info.time.toLocalTime(), QLocale::ShortFormat));
}

void CRecovery::OfferRestore(const OpenFn& open) {
    m_bCopiesWait = false;
    QList<SDamagedSnapshot> damaged;
    QList<SFoundSnapshot> found = m_folder.CollectOrphans(damaged, kMaxAgeDays);
    ReportDamaged(damaged);
    if (found.isEmpty()) {
        m_folder.ReleaseOrphans();
        return;
    }
    // The sentence says it all to a screen reader; the list under it names the drawings, each with
    // its check box, and the answers concern the checked ones. An unchecked one waits for the next start.
    SMessageBoxRequest question;
    question.text = RestoreQuestion(found.size());
    question.icon = EMbIcon::Question;
    question.buttons = EMbButtons::YesNoCancel;
    question.buttonTexts = {QStringLiteral("&Recover"), QStringLiteral("&Discard"), QStringLiteral("&Later")};
    question.buttonIcons = {QStringLiteral("document-open"), QStringLiteral("edit-delete"),
                            QStringLiteral("appointment-soon")};
    question.items = std::make_shared<QList<SMessageBoxItem>>();
    question.itemsName = QStringLiteral("Drawings");
    question.buttonNotes = {
        QStringLiteral("Opens the checked drawings as they were at the last recovery copy; save them to keep them."),
        QStringLiteral("Deletes the recovery copies of the checked drawings, after asking once more."),
        QStringLiteral("Keeps every recovery copy and asks again at the next start; until then, File > Recover "
                       "Drawings... asks again.")};
    question.itemsNote = QStringLiteral("The drawings left unsaved. Space checks or unchecks one: the answers concern "
                                        "the checked drawings, and an unchecked one waits for the next start.");
    for (const SFoundSnapshot& snapshot : std::as_const(found))
        question.items->append({RestoreItem(snapshot.info), true});
    const int answer = ZMessageBox(question);
    QList<SFoundSnapshot> chosen;
    for (qsizetype i = 0; i < found.size(); ++i)
        if (i >= question.items->size() || question.items->at(i).checked)
            chosen.append(std::move(found[i]));
    // What is neither recovered nor deleted waits, to be offered again from the File menu.
    qsizetype waiting = found.size();
    switch (chosen.isEmpty() ? IDCANCEL : answer) {
    case IDYES: waiting -= Recover(chosen, open); break;
    case IDNO:
        if (ConfirmDiscard(chosen)) {
            m_folder.Discard(chosen);
            waiting -= chosen.size();
            break;
        }
        [[fallthrough]];
    default: m_folder.ReleaseOrphans(); break;
    }
    m_bCopiesWait = waiting > 0;
}

bool CRecovery::ConfirmDiscard(const QList<SFoundSnapshot>& chosen) {
    // The drawings are named, a few and a count: the list they were checked in is hidden by this box.
    constexpr qsizetype kListed = 5;
    QStringList names;
    for (qsizetype i = 0; i < std::min(chosen.size(), kListed); ++i)
        names.append(RestoreItem(chosen.at(i).info));
    if (chosen.size() > kListed)
        names.append(QStringLiteral("and %1 more.").arg(chosen.size() - kListed));
    const qsizetype n = chosen.size();
    SMessageBoxRequest sure;
    sure.text = (n == 1 ? QStringLiteral("Delete the recovery copy of this drawing? Its unsaved changes will be lost "
                                         "for good.")
                        : QStringLiteral("Delete the recovery copies of these %1 drawings? Their unsaved changes will "
                                         "be lost for good.")
                              .arg(n)) +
                QStringLiteral("\n\n") + names.join(u'\n');
    sure.icon = EMbIcon::Exclamation;
    sure.buttons = EMbButtons::YesNo;
    sure.buttonTexts = {QStringLiteral("&Delete"), QStringLiteral("&Keep")};
    sure.buttonIcons = {QStringLiteral("edit-delete"), QString()};
    sure.defaultAnswer = IDNO; // Return keeps them: deleting is for good
    return ZMessageBox(sure) == IDYES;
}

qsizetype CRecovery::Recover(QList<SFoundSnapshot>& found, const OpenFn& open) {
    // The drawings are read only now, one at a time, each kept in memory only by its document.
    QList<SDamagedSnapshot> damaged;
    QStringList noMemory;
    QList<SFoundSnapshot> done;
    for (SFoundSnapshot& snapshot : found) {
        if (const SDocError error = m_folder.ReadDrawing(snapshot.name, snapshot.drawing)) {
            if (error.format == EZvnError::NoMemory) {
                noMemory.append(snapshot.info.path.isEmpty() ? snapshot.info.title : snapshot.info.path);
            } else {
                damaged.append({snapshot.name, DocErrorText(error, m_folder.DrawingFile(snapshot.name))});
                m_folder.SetAside(snapshot.name);
            }
            continue;
        }
        QPointer<CZorvaneDoc> doc = open(snapshot);
        snapshot.drawing = CDrawing();
        if (!doc)
            continue;
        Watch(doc);
        TakeSnapshot(doc);
        m_writer.WaitIdle();
        // An old snapshot goes only once its drawing is safe in one of this run's; one that could not
        // be opened or written again stays for the next start.
        const auto it = doc ? m_docs.find(doc.data()) : m_docs.end();
        if (it != m_docs.end() && IsSafe(*it))
            done.append({snapshot.name, {}, {}});
    }
    ReportDamaged(damaged);
    if (!noMemory.isEmpty())
        ZMessageBox(QStringLiteral("There is not enough memory to recover %1. Its recovery snapshot is kept for the "
                                   "next start.")
                        .arg(noMemory.join(QStringLiteral(", "))));
    m_folder.Discard(done);
    return done.size() + damaged.size();
}
