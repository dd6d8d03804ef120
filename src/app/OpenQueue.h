#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class CZorvaneApp;

// Files handed over together (the desktop's Open call, files dropped on the window) open one per
// turn of the event loop, as File Open opens them, so the window repaints, further requests are
// answered and a termination signal is heard between any two files. The recent lists are written
// once for the batch. The files that could not be opened are told in one message once the queue is
// empty: one file's own message, or for several a list of the first few and how many more.
class COpenQueue : public QObject {
    Q_OBJECT
public:
    explicit COpenQueue(CZorvaneApp* app);

    // Queues paths behind the files still waiting; they open once the caller has returned.
    void Append(const QStringList& paths);

private:
    // Opens the oldest queued file and comes back at the next turn; with the queue empty, reports.
    void OpenNext();
    void ReportFailures();

    struct SFailure {
        QString path;
        QString message; // what a box of its own would have said
    };

    CZorvaneApp* m_pApp;
    QStringList m_queue;        // files asked for and not yet opened, oldest first
    QList<SFailure> m_failures; // of the files opened since the last report
    bool m_bScheduled = false;  // an OpenNext() is on its way
};
