// Captions and status pictures of the items review list, while the exam runs and after grading.
#include "TestSupport.h"
#include "app/KorvaneApplication.h"
#include "review/ReviewList.h"

namespace {
// An item state from its chosen flags ("010100" for b and d), its mark and its verdict.
ItemState state(const QString& chosen, bool marked, bool correct)
{
    ItemState s;
    // Reads exactly the first six characters of chosen, each '1' setting the matching Chosen flag,
    // so "010100" sets indexes 1 and 3, the b and d of the row names.
    for (int i = 0; i < 6; ++i)
        s.Chosen[size_t(i)] = chosen.at(i) == QLatin1Char('1');
    s.Marked = marked;
    s.Correct = correct ? 1 : 0;
    return s;
}
} // namespace

// Each data row is checked twice: once through the single-item functions caption, progressStatus
// and resultStatus, and once through the list builders, where the same state sits at its item
// number.
class TestReviewList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }

    void entry_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<bool>("correct");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("running"); // picture while the exam runs
        QTest::addColumn<int>("graded"); // picture when the answers are shown
        using R = ReviewList::Status;
        // The caption is the number, two spaces, then the chosen letters from A to F, so an item
        // with nothing chosen still ends in the two spaces.
        QTest::newRow("unanswered") << 12 << "000000" << false << false << "12  "
                                    << int(R::Incomplete) << int(R::Incorrect);
        QTest::newRow("b and d") << 7 << "010100" << false << false << "7  BD" << int(R::Complete)
                                 << int(R::Incorrect);
        QTest::newRow("a and c, correct")
            << 3 << "101000" << false << true << "3  AC" << int(R::Complete) << int(R::Complete);
        QTest::newRow("all six") << 1 << "111111" << false << true << "1  ABCDEF"
                                 << int(R::Complete) << int(R::Complete);
        QTest::newRow("only f") << 100 << "000001" << false << false << "100  F" << int(R::Complete)
                                << int(R::Incorrect);
        // While the exam runs, a mark shows Marked whatever is chosen; unmarked items are Complete
        // with any letter chosen and Incomplete with none. After grading only the verdict counts.
        QTest::newRow("marked, answered")
            << 4 << "001000" << true << true << "4  C" << int(R::Marked) << int(R::Complete);
        QTest::newRow("marked, unanswered")
            << 5 << "000000" << true << false << "5  " << int(R::Marked) << int(R::Incorrect);
        QTest::newRow("marked, incorrect")
            << 9 << "000010" << true << false << "9  E" << int(R::Marked) << int(R::Incorrect);
    }
    void entry()
    {
        QFETCH(int, number);
        QFETCH(QString, chosen);
        QFETCH(bool, marked);
        QFETCH(bool, correct);
        QFETCH(QString, caption);
        QFETCH(int, running);
        QFETCH(int, graded);
        const ItemState s = state(chosen, marked, correct);
        QCOMPARE(ReviewList::caption(number, s), caption);
        QCOMPARE(ReviewList::progressStatus(s), running);
        QCOMPARE(ReviewList::resultStatus(s), graded);

        // In a list the entry takes its place, numbered from 1.
        ItemStates states(number);
        // number is at least 1 in every row, so number - 1 is a valid index; every other state
        // keeps its default.
        states[number - 1] = s;
        const QList<ReviewList::Entry> progress = ReviewList::progressList(states);
        const QList<ReviewList::Entry> result = ReviewList::resultList(states);
        QCOMPARE(progress.size(), qsizetype(number));
        // Entry is compared whole, so caption and status must both match.
        QCOMPARE(progress.last(), (ReviewList::Entry { caption, running }));
        QCOMPARE(result.last(), (ReviewList::Entry { caption, graded }));
        // For number 12 the first entry is item 1 in its default state, captioned "1  "; only the
        // row numbered 1 puts the tested state first.
        QCOMPARE(progress.first().caption, number == 1 ? caption : QStringLiteral("1  "));
    }

    void emptyExam()
    {
        // An exam with no items yields empty lists rather than failing.
        QVERIFY(ReviewList::progressList({}).isEmpty());
        QVERIFY(ReviewList::resultList({}).isEmpty());
    }
};

KORVANE_TEST_MAIN(TestReviewList)
#include "tst_reviewlist.moc"
