#include "AppFixture.h"
#include "framework/Skin.h"

#include <QDialog>
#include <QFile>

class TestSkin : public QObject {
    Q_OBJECT
    std::unique_ptr<ZorvaneTest::CAppFixture> m_fixture;

private slots:
    void init() { m_fixture = std::make_unique<ZorvaneTest::CAppFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void coronaAtEveryStart() {
        QCOMPARE(Skin::Current().name, QStringLiteral("Corona"));
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(QStringLiteral("#efe6d8")));
    }

    void eachSkinLoadsAndReachesNewDialogs_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("window");
        QTest::newRow("Devior") << "Devior"
                                << "#d9dee5";
        QTest::newRow("Futuralll") << "Futuralll"
                                   << "#2a2e35";
        QTest::newRow("Kromo, any case") << "KROMO"
                                         << "#e2e2e2";
        QTest::newRow("Corona again") << "Corona"
                                      << "#efe6d8";
    }
    void eachSkinLoadsAndReachesNewDialogs() {
        QFETCH(QString, name);
        QFETCH(QString, window);
        QVERIFY(Skin::LoadSkin(name));
        QCOMPARE(Skin::Current().name, name);
        QDialog dialog;
        QCOMPARE(dialog.palette().color(QPalette::Window), QColor(window));
        // Disabled text stands apart from enabled text.
        QVERIFY(dialog.palette().color(QPalette::Disabled, QPalette::WindowText) !=
                dialog.palette().color(QPalette::Active, QPalette::WindowText));
    }

    void missingOrDamagedSkinKeepsTheCurrentOne() {
        QVERIFY(Skin::LoadSkin(QStringLiteral("Kromo")));
        QVERIFY(!Skin::LoadSkin(QStringLiteral("Nowhere")));
        QCOMPARE(Skin::Current().name, QStringLiteral("Kromo"));
        Skin::SSkin skin;
        QVERIFY(!Skin::Parse("not a skin\nWindow=#fff\n", skin));
        QVERIFY(!Skin::Parse("ZORVANE_SKIN 1\nWindow=#fff\n", skin)); // colours missing
        QVERIFY(!Skin::Parse("ZORVANE_SKIN 1\nWindow=not-a-colour\n", skin));
    }

    void shippedSkinsAreComplete() {
        for (const char* name : {"corona", "devior", "futuralll", "kromo"}) {
            QFile file(QStringLiteral(":/skins/%1.skin").arg(QLatin1String(name)));
            QVERIFY2(file.open(QIODevice::ReadOnly), name);
            Skin::SSkin skin;
            QVERIFY2(Skin::Parse(file.readAll(), skin), name);
        }
    }
};

ZORVANE_TEST_MAIN(TestSkin)
#include "tst_skin.moc"
