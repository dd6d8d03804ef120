#include "framework/CommandRoute.h"

#include <QtTest>

namespace {
// A command target whose handlers record what ran.
class CProbe : public CCmdTarget {
public:
    explicit CProbe(QString name, QStringList* log) : m_name(std::move(name)), m_log(log) {}
    void Handle(int id) {
        MapCommand(id, [this] { m_log->append(m_name); });
    }
    void Update(int id, std::function<void(CCmdUI&)> fn) { MapUpdate(id, std::move(fn)); }

private:
    QString m_name;
    QStringList* m_log;
};
} // namespace

class TestCommandRoute : public QObject {
    Q_OBJECT
private slots:
    void firstHandlerOnTheRouteRuns() {
        QStringList log;
        CProbe view(QStringLiteral("view"), &log), doc(QStringLiteral("doc"), &log),
            frame(QStringLiteral("frame"), &log);
        doc.Handle(1);
        frame.Handle(1);
        frame.Handle(2);
        const CCommandRoute route({&view, &doc, &frame});
        QVERIFY(route.Dispatch(1));
        QVERIFY(route.Dispatch(2));
        QVERIFY(!route.Dispatch(3));
        QCOMPARE(log, (QStringList{QStringLiteral("doc"), QStringLiteral("frame")}));
    }

    void updateRule_data() {
        QTest::addColumn<bool>("hasHandler");
        QTest::addColumn<int>("update"); // 0 none, 1 enables, 2 disables, 3 sets nothing, 4 hides, 5 shows
        QTest::addColumn<bool>("enabled");
        QTest::newRow("handler, no update handler") << true << 0 << true;
        QTest::newRow("no handler anywhere") << false << 0 << false;
        QTest::newRow("update handler that sets nothing falls back to the handler") << true << 3 << true;
        QTest::newRow("update handler that sets nothing, no handler") << false << 3 << false;
        QTest::newRow("update handler disables a handled command") << true << 2 << false;
        QTest::newRow("update handler enables") << false << 1 << true;
        QTest::newRow("a hidden command is disabled") << true << 4 << false;
        QTest::newRow("a shown command follows the handler") << true << 5 << true;
    }
    void updateRule() {
        QFETCH(bool, hasHandler);
        QFETCH(int, update);
        QFETCH(bool, enabled);
        QStringList log;
        CProbe first(QStringLiteral("first"), &log), last(QStringLiteral("last"), &log);
        if (hasHandler)
            last.Handle(7);
        if (update != 0)
            first.Update(7, [update](CCmdUI& ui) {
                if (update == 1)
                    ui.Enable(true);
                else if (update == 2)
                    ui.Enable(false);
                else if (update >= 4)
                    ui.Show(update == 5);
            });
        const CCommandRoute route({&first, &last});
        QCOMPARE(route.QueryState(7).enabled, enabled);
        QCOMPARE(route.QueryState(7).visible, update >= 4 ? std::optional<bool>(update == 5) : std::nullopt);
        // A command whose state is disabled is dropped, even when a target has a handler.
        route.Dispatch(7);
        QCOMPARE(log.size(), hasHandler && enabled ? 1 : 0);
    }

    void onlyTheFirstUpdateHandlerSpeaks() {
        QStringList log;
        CProbe first(QStringLiteral("first"), &log), second(QStringLiteral("second"), &log);
        first.Update(5, [](CCmdUI& ui) { ui.SetRadio(true); });
        second.Update(5, [](CCmdUI& ui) { ui.Enable(false); });
        second.Handle(5);
        const SCommandState state = CCommandRoute({&first, &second}).QueryState(5);
        QVERIFY(state.enabled);
        QCOMPARE(state.checked, std::optional<bool>(true));
        QVERIFY(state.radio);
    }
};

QTEST_APPLESS_MAIN(TestCommandRoute)
#include "tst_commandroute.moc"
