#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM and SIGHUP into a Qt signal on the interface thread: the handler only writes the
// signal's number into a socket that never makes it wait, which the event loop reads. A signal the
// program was started with ignored (as by nohup) stays ignored.
class CTerminationSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers; one object per program. Its end puts the previous handlers back.
    explicit CTerminationSignals(QObject* parent = nullptr);
    ~CTerminationSignals() override;

    // Ends the program as the signal would have without a handler, once whatever it had to do is done.
    [[noreturn]] static void EndBy(int signalNumber);

signals:
    void received(int signalNumber);

private:
    void OnReadable();

    QSocketNotifier* m_pNotifier = nullptr;
};
