// The test window's creation applies the stored settings: fonts, Learn Now, and the calculator
// button with its program.
#include "app/Forms.h"
#include "app/KorvaneApplication.h"
#include "exam/RunBtn.h"
#include "exam/TestUnit.h"
#include "settings/SettingsStore.h"
#include "toolkit/MessageBoxes.h"
#include "TestSupport.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

// Each test writes a fresh store under m_config, points TTestForm at it with setSettingsFile, then
// builds a form whose creation reads that store. The checks look at the widgets and at Settings.
// They never call anything after creation.
class TestTestSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        m_folder = std::make_unique<TestSupport::ProgramFolder>();
        QVERIFY(m_folder->isValid());
        QVERIFY(m_config.isValid());
    }
    // An empty file name is set after the last test, so no later form reads the store inside
    // m_config, which goes away with this object.
    void cleanupTestCase() { TTestForm::setSettingsFile(QString()); }

    // Fonts and Learn Now come from the store.
    void fontsAndLearnButton()
    {
        // CalcPath names a file that does not exist, so the calculator takes no part here. The
        // checks below expect QFontColor 255 to become QColor(255, 0, 0) and AFontItalic 2 to
        // switch italic on.
        const QString file = writeStore({ { "QFontName", "Verdana" },
                                          { "QFontSize", "14" },
                                          { "QFontBold", "1" },
                                          { "QFontColor", "255" },
                                          { "AFontItalic", "2" },
                                          { "EXPFontName", "" },
                                          { "ShowLearnBtn", "1" },
                                          { "CalcPath", m_config.filePath("missing-calc") } });
        TTestForm::setSettingsFile(file);
        TTestForm form;
        QCOMPARE(form.QText->font().family(), QStringLiteral("Verdana"));
        QCOMPARE(form.QText->font().pointSize(), 14);
        QVERIFY(form.QText->font().bold());
        // No QFontItalic entry is written, so the question text stays upright while the answer
        // area below turns italic.
        QVERIFY(!form.QText->font().italic());
        QCOMPARE(form.QText->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        // Only the italic entry with the A prefix is stored, so ScrollBox1 turns italic but keeps
        // its design face.
        QVERIFY(form.ScrollBox1->font().italic());
        QCOMPARE(form.ScrollBox1->font().family(), QStringLiteral("MS Sans Serif"));
        // An empty face name keeps the design face; the explanation is navy by default.
        QCOMPARE(form.ExpText->font().family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(form.ExpText->palette().color(QPalette::WindowText), QColor(0, 0, 128));
        QVERIFY(!form.LearnButton->isHidden());
        QVERIFY(form.Settings.ShowLearnBtn);
    }

    // The calculator program decides whether the button shows.
    void calculatorButton_data()
    {
        // "exec" writes a shell script with the owner execute bit, "plain" writes the same script
        // without it, and "missing" writes no file.
        QTest::addColumn<QString>("program"); // "exec", "plain", "missing"
        QTest::addColumn<QString>("showStored");
        QTest::addColumn<bool>("buttonShown");
        QTest::addColumn<bool>("showCalcAfter");
        QTest::addColumn<bool>("errorShown");
        QTest::addColumn<bool>("programSet");
        QTest::newRow("runnable, shown") << "exec" << "1" << true << true << false << true;
        QTest::newRow("runnable, switched off") << "exec" << "0" << false << false << false << true;
        QTest::newRow("missing file") << "missing" << "1" << false << false << false << false;
        // An existing file that cannot be run is refused with the error box; the button keeps
        // its first state without a program and the stored switch stays.
        QTest::newRow("not runnable") << "plain" << "1" << true << true << true << false;
    }
    void calculatorButton()
    {
        QFETCH(QString, program);
        QFETCH(QString, showStored);
        const QString path = m_config.filePath(QStringLiteral("calc ") + program);
        // Both "exec" rows share one path, so any earlier file is removed to start each row from
        // nothing.
        QFile::remove(path);
        if (program != QLatin1String("missing")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\nexit 0\n");
            f.close();
            // Only the exec row gets ExeOwner. The plain row's file exists but lacks the bit, and
            // that is what draws the error box.
            if (program == QLatin1String("exec"))
                f.setPermissions(f.permissions() | QFile::ExeOwner);
        }
        // writeStore recreates the store from scratch, so this form sees only CalcPath and
        // ShowCalcBtn.
        TTestForm::setSettingsFile(writeStore({ { "CalcPath", path }, { "ShowCalcBtn", showStored } }));
        ScriptedMessageBoxes boxes;
        TTestForm form;
        QTEST(!form.CalcButton->isHidden(), "buttonShown");
        QTEST(form.Settings.ShowCalcBtn, "showCalcAfter");
        QTEST(!boxes.asked().empty(), "errorShown");
        // The button's command line equals the path only when the program was accepted. Neither
        // the missing nor the non-executable file gets it.
        QTEST(form.CalcButton->commandLine() == path, "programSet");
        if (!boxes.asked().empty())
            QCOMPARE(boxes.asked()[0].text, path + QStringLiteral(" is not an executable file."));
        // The store keeps what it had: creation never writes it.
        SettingsStore store(TTestForm::settingsFile());
        QCOMPARE(store.readText(QStringLiteral("ShowCalcBtn")).value_or(QString()), showStored);
    }

private:
    // Deletes any store at the fixed file name, then writes each pair through SettingsStore. Every
    // test therefore starts from only the entries it names, and the returned path goes to
    // setSettingsFile.
    QString writeStore(const std::initializer_list<std::pair<const char*, QString>>& values)
    {
        const QString file = m_config.filePath(QStringLiteral("Korvane 4.0.conf"));
        QFile::remove(file);
        SettingsStore store(file);
        for (const auto& [name, text] : values)
            store.writeText(QString::fromLatin1(name), text);
        return file;
    }

    std::unique_ptr<TestSupport::ProgramFolder> m_folder;
    QTemporaryDir m_config;
};

KORVANE_TEST_MAIN(TestTestSettings)
#include "tst_testsettings.moc"
