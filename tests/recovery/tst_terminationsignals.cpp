#include "recovery/TerminationSignals.h"

#include "TestEnv.h"

#include <QSignalSpy>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

namespace {

bool IsIgnored(int signalNumber) {
    struct sigaction action {};
    ::sigaction(signalNumber, nullptr, &action);
    return action.sa_handler == SIG_IGN;
}

} // namespace

class TestTerminationSignals : public QObject {
    Q_OBJECT
private slots:
    // Started with hang-ups ignored (nohup): they stay ignored, before and after.
    void ignoredHangUpStaysIgnored() {
        ::signal(SIGHUP, SIG_IGN);
        {
            CTerminationSignals watcher;
            QSignalSpy received(&watcher, &CTerminationSignals::received);
            QVERIFY(IsIgnored(SIGHUP));
            QVERIFY(!IsIgnored(SIGTERM));
            ::raise(SIGHUP);
            QTest::qWait(20);
            QCOMPARE(received.count(), 0);
        }
        QVERIFY(IsIgnored(SIGHUP));
        ::signal(SIGHUP, SIG_DFL);
    }

    // A flood of signals while the interface thread is busy elsewhere never holds up the sender.
    void floodNeverBlocks() {
        CTerminationSignals watcher;
        QSignalSpy received(&watcher, &CTerminationSignals::received);
        std::atomic<bool> done{false};
        std::thread sender([&done] {
            for (int i = 0; i < 20000; ++i)
                ::raise(SIGTERM);
            done = true;
        });
        for (int i = 0; i < 500 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const bool finished = done;
        while (!done) // let a sender that is stuck go, so the program can end
            QCoreApplication::processEvents();
        sender.join();
        QVERIFY(finished);
        QTRY_VERIFY(received.count() >= 1);
        QCOMPARE(received.constFirst().constFirst().toInt(), int(SIGTERM));
    }
};

ZORVANE_TEST_MAIN(TestTerminationSignals)
#include "tst_terminationsignals.moc"
