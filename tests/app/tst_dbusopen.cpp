// The desktop opens drawings in the running program over the session bus.
#include "AppFixture.h"
#include "app/DBusOpen.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QUrl>

class TestDBusOpen : public QObject {
    Q_OBJECT
    std::unique_ptr<ZorvaneTest::CAppFixture> m_fixture;

private slots:
    void init() {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no session bus (the test command starts one with dbus-run-session)");
        m_fixture = std::make_unique<ZorvaneTest::CAppFixture>();
    }
    void cleanup() { m_fixture.reset(); }

    void serviceIsOnTheBus() {
        const auto owner = QDBusConnection::sessionBus().interface()->serviceOwner(
            QString::fromLatin1(CDBusOpenAdaptor::kServiceName));
        QCOMPARE(owner.value(), QDBusConnection::sessionBus().baseService());
    }

    void openTakesLocalFilesOnly() {
        QDBusInterface app(QString::fromLatin1(CDBusOpenAdaptor::kServiceName),
                           QString::fromLatin1(CDBusOpenAdaptor::kObjectPath),
                           QStringLiteral("org.freedesktop.Application"), QDBusConnection::sessionBus());
        QVERIFY(app.isValid());
        const QString drawing = ZorvaneTest::DataPath(QStringLiteral("worked_example.zvn"));
        const QStringList uris{QStringLiteral("https://example.org/x.zvn"), QUrl::fromLocalFile(drawing).toString()};
        const QDBusMessage reply = app.call(QStringLiteral("Open"), uris, QVariantMap());
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        QCOMPARE(m_fixture->App().GetDocuments().size(), 1);
        CZorvaneDoc* doc = m_fixture->App().GetDocuments().first();
        QCOMPARE(doc->GetTitle(), QStringLiteral("worked_example.zvn"));
        QCOMPARE(doc->GetDrawPosCount(), 2);
        // The same file again activates its window instead of reading it twice.
        app.call(QStringLiteral("Open"), QStringList{QUrl::fromLocalFile(drawing).toString()}, QVariantMap());
        QCOMPARE(m_fixture->App().GetDocuments().size(), 1);
    }
};

ZORVANE_TEST_MAIN(TestDBusOpen)
#include "tst_dbusopen.moc"
