/*
 * Checks how FilterExpression::parse reads a filter text of the form field, comparison, whole
 * number into a field index, an Op and a qlonglong, and how it refuses every other shape with an
 * AppError that quotes the text. It also checks matches() against a value, the SQL that
 * sqlCondition() builds, and the lenient free function textToInteger. Each *_data function
 * supplies named rows, and the test function of the same name reads them through QFETCH.
 */
#include "TestSupport.h"

#include "store/AppError.h"
#include "store/FilterExpression.h"
#include "store/QuestionRecord.h"

#include <QApplication>
#include <QtTest>

// Parsing of table filter texts into field, comparison and number.
class FilterExpressionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }

    // Field and op are stored as int rather than as enum types, so QFETCH needs no registered
    // metatype. The rows cover blanks and tabs around the comparison, field names in any letter
    // case, all six comparisons, signed numbers, and the largest qlonglong, 9223372036854775807 =
    // 2^63 − 1.
    void parses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("op");
        QTest::addColumn<qlonglong>("value");
        using Op = FilterExpression::Op;
        QTest::newRow("exam 1") << "Q_EXAM_N=1" << int(QuestionFields::Q_EXAM_N) << int(Op::Equal)
                                << 1LL;
        QTest::newRow("not 0") << "Q_EXAM_N<>0" << int(QuestionFields::Q_EXAM_N)
                               << int(Op::NotEqual) << 0LL;
        QTest::newRow("blanks") << "  Q_EXAM_N  <>  7 " << int(QuestionFields::Q_EXAM_N)
                                << int(Op::NotEqual) << 7LL;
        QTest::newRow("tab") << "Q_EXAM_N\t=\t3" << int(QuestionFields::Q_EXAM_N) << int(Op::Equal)
                             << 3LL;
        QTest::newRow("letter case")
            << "q_Exam_n=2" << int(QuestionFields::Q_EXAM_N) << int(Op::Equal) << 2LL;
        QTest::newRow("less") << "Q_SECT<4" << int(QuestionFields::Q_SECT) << int(Op::Less) << 4LL;
        QTest::newRow("greater") << "Q_SECT>4" << int(QuestionFields::Q_SECT) << int(Op::Greater)
                                 << 4LL;
        QTest::newRow("less or equal")
            << "Q_ID<=10" << int(QuestionFields::Q_ID) << int(Op::LessEqual) << 10LL;
        QTest::newRow("greater or equal")
            << "A1>=1" << int(QuestionFields::A1) << int(Op::GreaterEqual) << 1LL;
        // The minus belongs to the number, so ">-5" parses as Greater with value -5.
        QTest::newRow("negative") << "Q_OR_NUMBER>-5" << int(QuestionFields::Q_OR_NUMBER)
                                  << int(Op::Greater) << -5LL;
        QTest::newRow("plus sign")
            << "Q_SECT=+6" << int(QuestionFields::Q_SECT) << int(Op::Equal) << 6LL;
        QTest::newRow("text field")
            << "U_MEMO=0" << int(QuestionFields::U_MEMO) << int(Op::Equal) << 0LL;
        QTest::newRow("large") << "Q_ID=9223372036854775807" << int(QuestionFields::Q_ID)
                               << int(Op::Equal) << 9223372036854775807LL;
    }
    // Each of the three parts is compared on its own, so a failing row shows which part went
    // wrong.
    void parses()
    {
        QFETCH(QString, text);
        QFETCH(int, field);
        QFETCH(int, op);
        QFETCH(qlonglong, value);
        const FilterExpression f = FilterExpression::parse(text);
        QCOMPARE(f.field(), field);
        QCOMPARE(int(f.op()), op);
        QCOMPARE(f.value(), value);
    }

    // Every row must be refused. Only "<>", "<=" and ">=" are two-sign comparisons, so "==", "!="
    // and "=<" fail. A field name must match whole, so "Q_EXAM" fails. Only ASCII digits count, so
    // the Arabic-Indic one fails. A number past the qlonglong range is refused here, whereas
    // textToInteger saturates it.
    void refuses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("field only") << "Q_EXAM_N";
        QTest::newRow("no number") << "Q_EXAM_N=";
        QTest::newRow("unknown field") << "Q_EXAM=1";
        QTest::newRow("no field") << "=1";
        QTest::newRow("quoted") << "Q_EXAM_N='1'";
        QTest::newRow("two comparisons") << "Q_EXAM_N=1 AND Q_SECT=2";
        QTest::newRow("injection") << "Q_EXAM_N=1; DROP TABLE questions";
        QTest::newRow("or") << "Q_EXAM_N=1 OR 1=1";
        QTest::newRow("double operator") << "Q_EXAM_N==1";
        QTest::newRow("not equal C style") << "Q_EXAM_N!=1";
        QTest::newRow("fraction") << "Q_EXAM_N=1.5";
        QTest::newRow("too large") << "Q_EXAM_N=99999999999999999999";
        QTest::newRow("sign only") << "Q_EXAM_N=-";
        QTest::newRow("blank in number") << "Q_EXAM_N=1 2";
        QTest::newRow("arabic digits") << QString::fromUtf8("Q_EXAM_N=\u0661");
    }
    // QFAIL is reached only if parse returns normally. A refusal must produce an AppError whose
    // text begins with the fixed phrase quoting the input exactly as given.
    void refuses()
    {
        QFETCH(QString, text);
        try {
            FilterExpression::parse(text);
            QFAIL("accepted");
        } catch (const AppError& e) {
            QVERIFY2(e.text().startsWith(
                         QStringLiteral("The filter \"%1\" is not understood").arg(text)),
                qPrintable(e.text()));
        }
    }

    // At the boundary value 2, Less and Greater give false while LessEqual and GreaterEqual give
    // true.
    void matches_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qlonglong>("value");
        QTest::addColumn<bool>("expected");
        QTest::newRow("= hit") << "Q_EXAM_N=2" << 2LL << true;
        QTest::newRow("= miss") << "Q_EXAM_N=2" << 3LL << false;
        QTest::newRow("<> hit") << "Q_EXAM_N<>0" << 5LL << true;
        QTest::newRow("<> miss") << "Q_EXAM_N<>0" << 0LL << false;
        QTest::newRow("< edge") << "Q_EXAM_N<2" << 2LL << false;
        QTest::newRow("<= edge") << "Q_EXAM_N<=2" << 2LL << true;
        QTest::newRow("> edge") << "Q_EXAM_N>2" << 2LL << false;
        QTest::newRow(">= edge") << "Q_EXAM_N>=2" << 2LL << true;
        QTest::newRow("> hit") << "Q_EXAM_N>-1" << 0LL << true;
    }
    void matches()
    {
        QFETCH(QString, text);
        QFETCH(qlonglong, value);
        QFETCH(bool, expected);
        QCOMPARE(FilterExpression::parse(text).matches(value), expected);
    }

    // The number never appears in the SQL text: it is left to the ? placeholder, and the column
    // name comes out upper case whatever case was typed. An integer field reads as 0 when null. A
    // text field is cast to INTEGER after a null becomes ''.
    void sqlUsesOnlyFixedNamesAndAParameter()
    {
        QCOMPARE(FilterExpression::parse(QStringLiteral("q_exam_n <> 12")).sqlCondition(),
            QStringLiteral("IFNULL(Q_EXAM_N, 0) <> ?"));
        QCOMPARE(FilterExpression::parse(QStringLiteral("Q_text>=3")).sqlCondition(),
            QStringLiteral("CAST(IFNULL(Q_TEXT, '') AS INTEGER) >= ?"));
    }

    // Unlike parse, this conversion never fails. Leading blanks are skipped, and reading stops at
    // the first non-digit, so "12abc" gives 12. Text with no digits, or empty text, gives 0, and a
    // value too large for qlonglong saturates at 2^63 − 1.
    void textToInteger_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qlonglong>("value");
        QTest::newRow("plain") << "42" << 42LL;
        QTest::newRow("blanks") << "  7" << 7LL;
        QTest::newRow("negative") << "-3" << -3LL;
        QTest::newRow("leading digits") << "12abc" << 12LL;
        QTest::newRow("no digits") << "abc" << 0LL;
        QTest::newRow("empty") << "" << 0LL;
        QTest::newRow("saturates") << "123456789012345678901234" << 9223372036854775807LL;
    }
    void textToInteger()
    {
        QFETCH(QString, text);
        QFETCH(qlonglong, value);
        QCOMPARE(::textToInteger(text), value);
    }
};

// A QApplication exists before any test runs. QTEST_SET_MAIN_SOURCE_PATH records the source
// location that QFINDTESTDATA uses.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    FilterExpressionTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_filterexpression.moc"
