// A walk through the program's windows that saves a picture of each into the build folder's
// tour/ folder, so that anyone can look at what the program shows.
#include "app/AboutUnit.h"
#include "app/Forms.h"
#include "app/KorvaneApplication.h"
#include "app/MainUnit.h"
#include "exam/TestUnit.h"
#include "TestSupport.h"

#include <QImage>
#include <QTimer>

class TestTour : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        m_folder = std::make_unique<TestSupport::ProgramFolder>();
        QVERIFY(m_folder->isValid());
        Forms::create();
    }
    void cleanupTestCase()
    {
        Forms::destroy();
        m_folder.reset();
    }

    void startMenu()
    {
        TMainForm* f = forms().MainForm;
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f));
        const QImage shot(TestSupport::saveShot(f, QStringLiteral("01-main-window")));
        QVERIFY(!shot.isNull());
        QCOMPARE(shot.width(), 232);
        f->hide();
        TAboutForm* a = forms().AboutForm;
        a->show();
        QVERIFY(QTest::qWaitForWindowExposed(a));
        QVERIFY(!QImage(TestSupport::saveShot(a, QStringLiteral("02-about-box"))).isNull());
        a->hide();
    }

    void welcomePanel()
    {
        TTestForm* t = forms().TestForm;
        t->setWindowState(Qt::WindowNoState);
        t->resize(1032, 700);
        t->show();
        QVERIFY(QTest::qWaitForWindowExposed(t));
        QVERIFY(!QImage(TestSupport::saveShot(t, QStringLiteral("03-welcome-panel"))).isNull());
        t->hide();
    }

private:
    std::unique_ptr<TestSupport::ProgramFolder> m_folder;
};

KORVANE_TEST_MAIN(TestTour)
#include "tst_tour.moc"
