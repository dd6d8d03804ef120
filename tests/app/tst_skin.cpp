#include "AppFixture.h"
#include "framework/CommandIds.h"
#include "framework/Skin.h"
#include "view/ZorvaneView.h"

#include <QAction>
#include <QDialog>
#include <QFile>

namespace {

// Counts the paint events a widget receives.
class CPaintCounter : public QObject {
public:
    explicit CPaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int m_nPaints = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++m_nPaints;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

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

    void viewMarginFollowsTheSkinAndTheCanvasStaysWhite_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("window");
        QTest::newRow("Devior") << int(ID_SKIN_DEVIOR) << "#d9dee5";
        QTest::newRow("Futuralll") << int(ID_SKIN_FUTURALLL) << "#2a2e35";
        QTest::newRow("Kromo") << int(ID_SKIN_KROMO) << "#e2e2e2";
        QTest::newRow("Corona") << int(ID_SKIN_CORONA) << "#efe6d8";
    }
    // The margin around the canvas takes the skin's window colour, as the frames do; the canvas is
    // white in every skin. Every skin command repaints the view, Devior too, so the margin shown
    // is never the old skin's.
    void viewMarginFollowsTheSkinAndTheCanvasStaysWhite() {
        QFETCH(int, id);
        QFETCH(QString, window);
        QVERIFY(m_fixture->NewDrawing(64, 48));
        CMainFrame* frame = m_fixture->Frame();
        CZorvaneView* view = frame->GetActiveFrame()->GetView();
        QVERIFY(QTest::qWaitForWindowExposed(view));
        QCoreApplication::processEvents();
        CPaintCounter paints(view);

        frame->UpdateCommandStates();
        frame->GetAction(id)->trigger();
        QTRY_VERIFY(paints.m_nPaints > 0);
        const QImage shown = view->grab().toImage();
        const QRect canvas = view->CanvasRect();
        QCOMPARE(QColor(shown.pixel(canvas.left() / 2, canvas.top() / 2)), QColor(window));
        QCOMPARE(QColor(shown.pixel(canvas.right() + 5, canvas.bottom() + 5)), QColor(window));
        QCOMPARE(QColor(shown.pixel(canvas.left() + 3, canvas.top() + 3)), QColor(Qt::white));
        QCOMPARE(QColor(shown.pixel(canvas.right(), canvas.bottom())), QColor(Qt::white));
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
