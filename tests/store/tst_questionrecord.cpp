/*
 * Checks the fixed description of a question record: the 23 column names in QuestionFields in
 * table order, the Kind of each field (Integer, Text or Boolean), and how indexOf maps a name to
 * its index regardless of letter case but otherwise exactly. It also checks that SectionNames maps
 * section numbers 1 to 6 to their titles and every other number to an empty string.
 */
#include "TestSupport.h"

#include "store/QuestionRecord.h"
#include "store/SectionNames.h"

#include <QApplication>
#include <QtTest>

// The field list of the question tables and the section names.
class QuestionRecordTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }

    // The whole list is compared at once, so adding, removing or swapping a single field fails
    // here. The loop relies on the names being indexed 0 to Count − 1.
    void fieldsInTableOrder()
    {
        const QStringList expected = QStringLiteral(
            "Q_ID Q_EXAM_N Q_SECT Q_TEXT Q_EXPL Q_TYPE Q1 Q2 Q3 Q4 Q5 Q6 A1 A2 A3 A4 A5 A6 "
            "Q_SIM PICT1 PICT2 Q_OR_NUMBER U_MEMO")
                                         .split(QLatin1Char(' '));
        QCOMPARE(int(QuestionFields::Count), 23);
        QStringList names;
        for (int i = 0; i < QuestionFields::Count; ++i)
            names << QLatin1String(QuestionFields::name(i));
        QCOMPARE(names, expected);
    }

    // Q_TYPE and the answer flags A1 to A6 are Boolean. Of the ranges Q1–Q6 and A1–A6, only the
    // ends are sampled.
    void kinds_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("kind");
        using QuestionFields::Kind;
        QTest::newRow("Q_ID") << int(QuestionFields::Q_ID) << int(Kind::Integer);
        QTest::newRow("Q_EXAM_N") << int(QuestionFields::Q_EXAM_N) << int(Kind::Integer);
        QTest::newRow("Q_SECT") << int(QuestionFields::Q_SECT) << int(Kind::Integer);
        QTest::newRow("Q_TEXT") << int(QuestionFields::Q_TEXT) << int(Kind::Text);
        QTest::newRow("Q_EXPL") << int(QuestionFields::Q_EXPL) << int(Kind::Text);
        QTest::newRow("Q_TYPE") << int(QuestionFields::Q_TYPE) << int(Kind::Boolean);
        QTest::newRow("Q1") << int(QuestionFields::Q1) << int(Kind::Text);
        QTest::newRow("Q6") << int(QuestionFields::Q6) << int(Kind::Text);
        QTest::newRow("A1") << int(QuestionFields::A1) << int(Kind::Boolean);
        QTest::newRow("A6") << int(QuestionFields::A6) << int(Kind::Boolean);
        QTest::newRow("Q_SIM") << int(QuestionFields::Q_SIM) << int(Kind::Text);
        QTest::newRow("PICT1") << int(QuestionFields::PICT1) << int(Kind::Text);
        QTest::newRow("PICT2") << int(QuestionFields::PICT2) << int(Kind::Text);
        QTest::newRow("Q_OR_NUMBER") << int(QuestionFields::Q_OR_NUMBER) << int(Kind::Integer);
        QTest::newRow("U_MEMO") << int(QuestionFields::U_MEMO) << int(Kind::Text);
    }
    void kinds()
    {
        QFETCH(int, field);
        QFETCH(int, kind);
        QCOMPARE(int(QuestionFields::kind(field)), kind);
    }

    // Only letter case is ignored. A longer name, a shorter prefix, an empty string or a leading
    // blank all give -1, so the name is not trimmed.
    void namesIgnoreLetterCase_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        QTest::newRow("as stored") << "Q_TEXT" << int(QuestionFields::Q_TEXT);
        QTest::newRow("mixed") << "Q_Text" << int(QuestionFields::Q_TEXT);
        QTest::newRow("lower") << "u_memo" << int(QuestionFields::U_MEMO);
        QTest::newRow("short") << "a3" << int(QuestionFields::A3);
        QTest::newRow("unknown") << "Q_TEXTS" << -1;
        QTest::newRow("prefix") << "Q_TEX" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("blank") << " Q1" << -1;
    }
    void namesIgnoreLetterCase()
    {
        QFETCH(QString, name);
        QFETCH(int, index);
        QCOMPARE(QuestionFields::indexOf(name), index);
    }

    // Section numbers are 1-based. The numbers 0 and 7 just outside the range give an empty
    // QString rather than an error.
    void sectionNames()
    {
        QCOMPARE(SectionNames::Count, 6);
        QCOMPARE(SectionNames::name(1), QStringLiteral("Planning"));
        QCOMPARE(SectionNames::name(2), QStringLiteral("Installation and Configuration"));
        QCOMPARE(SectionNames::name(3), QStringLiteral("Managing Resources"));
        QCOMPARE(SectionNames::name(4), QStringLiteral("Connectivity"));
        QCOMPARE(SectionNames::name(5), QStringLiteral("Monitoring and Optimization"));
        QCOMPARE(SectionNames::name(6), QStringLiteral("Troubleshooting"));
        QCOMPARE(SectionNames::name(0), QString());
        QCOMPARE(SectionNames::name(7), QString());
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QuestionRecordTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_questionrecord.moc"
