// Printing the item on display and every item of the exam, through the test window's two File
// menu commands and the real print dialog, to PDF files read back with the poppler tools: texts,
// places in millimetres, empty choices, ticked answers, page breaks, and the exam left as it was.
#include "ItemExam.h"
#include "PdfText.h"
#include "TestSupport.h"
#include "app/Forms.h"
#include "app/KorvaneApplication.h"
#include "exam/ExamClock.h"
#include "exam/TestUnit.h"
#include "grading/ItemPrinting.h"
#include "grading/ScoreReport.h"
#include "store/Table.h"
#include "toolkit/MessageBoxes.h"
#include "toolkit/OutlinedLabel.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

namespace {

constexpr qreal PointsPerMm = 72 / 25.4;
constexpr qreal Margin = 6.35; // mm
constexpr qreal PaperHeight = 279.4; // Letter, mm
constexpr qreal OneMm = 1.0;

using TestSupport::runTool;
using Item = ItemExam::Item;

// One word of a printout, in millimetres from its page's top left.
struct Word {
    int page = 0;
    QRectF box;
    QString text;
};

QList<Word> wordsOf(const QString& pdf)
{
    QList<Word> words;
    for (const TestSupport::PdfWord& w : TestSupport::pdfWords(pdf))
        words.append({ w.page,
            QRectF(w.box.topLeft() / PointsPerMm, w.box.bottomRight() / PointsPerMm), w.text });
    return words;
}

// Every place where the words of `phrase` follow each other on one page.
QList<Word> findAll(const QList<Word>& words, const QString& phrase)
{
    QList<Word> found;
    const QStringList parts = phrase.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i + parts.size() <= words.size(); ++i) {
        bool match = true;
        QRectF box;
        for (qsizetype k = 0; k < parts.size() && match; ++k) {
            const Word& w = words[i + k];
            match = w.text == parts[k] && w.page == words[i].page;
            box = box.isNull() ? w.box : box.united(w.box);
        }
        if (match)
            found.append({ words[i].page, box, phrase });
    }
    return found;
}

// The one place of `phrase`; an empty word when it is not there exactly once.
Word one(const QList<Word>& words, const QString& phrase)
{
    const QList<Word> found = findAll(words, phrase);
    return found.size() == 1 ? found.first() : Word();
}

int pageCount(const QString& pdf)
{
    const auto match = QRegularExpression(QStringLiteral(R"(Pages:\s+(\d+))"))
                           .match(runTool(QStringLiteral("pdfinfo"), { pdf }));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// Words of a fixed list, numbered, so that every line of a long text can be found again.
QString numberedWords(const QString& prefix, int count)
{
    QStringList words;
    for (int i = 1; i <= count; ++i)
        words << QStringLiteral("%1%2").arg(prefix).arg(i, 4, 10, QLatin1Char('0'));
    return words.join(QLatin1Char(' '));
}

QString prose(int words, int salt)
{
    static const char* const list[] = { "the", "server", "administrator", "configures", "a",
        "redundant", "array", "of", "disks", "so", "that", "file", "shares", "remain", "available",
        "when", "one", "drive", "fails", "which", "option", "gives", "network", "routing" };
    constexpr int count = int(sizeof(list) / sizeof(list[0]));
    QStringList out;
    for (int i = 0; i < words; ++i)
        out << QString::fromLatin1(list[(i * 7 + salt * 3) % count]);
    return out.join(QLatin1Char(' '));
}

// The items whose printouts the checks read: only a and b; d empty between c and e; an empty
// explanation; a question of several lines.
QList<Item> caseItems()
{
    Item onlyAB;
    onlyAB.question = QStringLiteral("First question asks");
    onlyAB.choices = { QStringLiteral("alpha one"), QStringLiteral("bravo one"), {}, {}, {}, {} };
    onlyAB.key = QStringLiteral("010000");
    onlyAB.explanation = QStringLiteral("Explanation one");
    onlyAB.orNumber = 501;

    Item noD;
    noD.question = QStringLiteral("Second question asks");
    noD.choices = { QStringLiteral("alpha two"), QStringLiteral("bravo two"),
        QStringLiteral("charlie two"), {}, QStringLiteral("echo two"), {} };
    noD.key = QStringLiteral("001010");
    noD.multiple = true;
    noD.explanation = QStringLiteral("Explanation two");
    noD.orNumber = 502;

    Item noExplanation;
    noExplanation.question = QStringLiteral("Third question asks");
    noExplanation.choices = { QStringLiteral("alpha three"), QStringLiteral("bravo three"),
        QStringLiteral("charlie three"), QStringLiteral("delta three"),
        QStringLiteral("echo three"), QStringLiteral("foxtrot three") };
    noExplanation.key = QStringLiteral("100001");
    noExplanation.multiple = true;
    noExplanation.explanation = QString();
    noExplanation.orNumber = 503;

    Item longQuestion;
    longQuestion.question
        = QStringLiteral("Fourth begins ") + prose(120, 4) + QStringLiteral(" fourthends");
    longQuestion.choices = { QStringLiteral("alpha four"), QStringLiteral("bravo four"),
        QStringLiteral("charlie four"), QStringLiteral("delta four"), {}, {} };
    longQuestion.key = QStringLiteral("000100");
    longQuestion.explanation
        = QStringLiteral("Explanation four ") + prose(80, 9) + QStringLiteral(" explfourends");
    longQuestion.orNumber = 504;
    return { onlyAB, noD, noExplanation, longQuestion };
}

// The page as a picture, ten pixels a millimetre.
QImage pagePicture(const QString& pdf, int page, const QString& base)
{
    runTool(QStringLiteral("pdftoppm"),
        { QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("254"),
            QStringLiteral("-gray"), QStringLiteral("-f"), QString::number(page),
            QStringLiteral("-l"), QString::number(page), QStringLiteral("-singlefile"), pdf,
            base });
    return QImage(base + QStringLiteral(".png"));
}

// Dark pixels in a square of `half` mm around a point (mm).
int darkAround(const QImage& page, QPointF centreMm, qreal half)
{
    int dark = 0;
    for (qreal y = centreMm.y() - half; y <= centreMm.y() + half; y += 0.1) {
        for (qreal x = centreMm.x() - half; x <= centreMm.x() + half; x += 0.1) {
            const QPoint p(qRound(x * 10), qRound(y * 10));
            if (page.valid(p) && qGray(page.pixel(p)) < 128)
                ++dark;
        }
    }
    return dark;
}

} // namespace

class TestItemPrinting : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        m_folder = std::make_unique<TestSupport::ProgramWindows>();
        QVERIFY(m_folder->isValid());
        QVERIFY(m_dir.isValid());
        QVERIFY2(QFile::exists(QStringLiteral("/usr/bin/pdftotext")), "poppler-utils are needed");
    }
    void cleanupTestCase() { m_folder.reset(); }

    // The text of the single-item page's choice memo, line for line.
    void choiceLines_data()
    {
        QTest::addColumn<QStringList>("choices");
        QTest::addColumn<QString>("explanation");
        QTest::addColumn<QStringList>("lines");
        const QString e;
        QTest::newRow("all six") << QStringList { "1", "2", "3", "4", "5", "6" }
                                 << QStringLiteral("Why")
                                 << QStringList { "a.  1", e, "b.  2", e, "c.  3", e, "d.  4", e,
                                        "e.  5", e, "f.  6", e, e, "Why" };
        // Six empty lines between "b." and the explanation.
        QTest::newRow("only a and b")
            << QStringList { "1", "2", e, e, e, e } << QStringLiteral("Why")
            << QStringList { "a.  1", e, "b.  2", e, e, e, e, e, e, "Why" };
        QTest::newRow("d empty between c and e")
            << QStringList { "1", "2", "3", e, "5", e } << QStringLiteral("Why")
            << QStringList { "a.  1", e, "b.  2", e, "c.  3", e, e, "e.  5", e, e, e, "Why" };
        QTest::newRow("empty explanation") << QStringList { "1", "2", "3", e, e,
            e } << QString() << QStringList { "a.  1", e, "b.  2", e, "c.  3", e, e, e, e, e, e };
        // a and b are always printed, even empty.
        QTest::newRow("empty a and b")
            << QStringList { e, e, "3", e, e, e } << QStringLiteral("Why")
            << QStringList { "a.  ", e, "b.  ", e, "c.  3", e, e, e, e, e, "Why" };
    }
    void choiceLines()
    {
        QFETCH(QStringList, choices);
        QFETCH(QString, explanation);
        QFETCH(QStringList, lines);
        std::array<QString, 6> array;
        for (int i = 0; i < 6; ++i)
            array[size_t(i)] = choices[i];
        QCOMPARE(ItemChoiceLines(array, explanation).split(QLatin1Char('\n')), lines);
    }

    // "&Print this item" through the print dialog: the page of the item on display, with its
    // place in the exam, the choices as listed and the explanation, on one Letter page.
    void itemPage_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QStringList>("present"); // letters printed, in order
        QTest::addColumn<QList<int>>("lineIndex"); // their line in the memo, then the explanation's
        QTest::addColumn<QString>("explanation");
        QTest::newRow("only a and b") << 1 << QStringList { "a.", "b." } << QList<int> { 0, 2, 9 }
                                      << QStringLiteral("Explanation one");
        QTest::newRow("d empty between c and e")
            << 2 << QStringList { "a.", "b.", "c.", "e." } << QList<int> { 0, 2, 4, 7, 11 }
            << QStringLiteral("Explanation two");
        QTest::newRow("empty explanation")
            << 3 << QStringList { "a.", "b.", "c.", "d.", "e.", "f." }
            << QList<int> { 0, 2, 4, 6, 8, 10, -1 } << QString();
    }
    void itemPage()
    {
        QFETCH(int, position);
        QFETCH(QStringList, present);
        QFETCH(QList<int>, lineIndex);
        QFETCH(QString, explanation);

        TTestForm* t = forms().TestForm;
        const QList<Item> items = caseItems();
        ItemExam::start(t, items);
        t->ExamTitle = QStringLiteral("Practice Exam C");
        t->dtCurrentSet->setRecNo(position);
        const Item& item = items[position - 1];

        const QString pdf
            = printItem(QStringLiteral("Practice Exam C - Item %1.pdf").arg(position));
        QVERIFY(!pdf.isEmpty());
        QCOMPARE(pageCount(pdf), 1);
        const QString info = runTool(QStringLiteral("pdfinfo"), { pdf });
        QVERIFY2(info.contains(QStringLiteral("612 x 792 pts (letter)")), qPrintable(info));
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Report\\n"))),
            qPrintable(info));

        const QList<Word> words = wordsOf(pdf);
        // The title band: logo, product and exam, the item's place in this exam (not its ID).
        const Word title = one(words, QStringLiteral("Korvane 4.0, Practice Exam C"));
        QVERIFY(title.page == 1);
        QVERIFY2(qAbs(title.box.right() - (Margin + 135.467 + 45.508)) < OneMm,
            qPrintable(QString::number(title.box.right())));
        QVERIFY(qAbs(title.box.top() - (Margin + 14.023)) < OneMm);
        const Word number = one(words, QStringLiteral("Item Number: %1").arg(position));
        QVERIFY(number.page == 1);
        QVERIFY(qAbs(number.box.right() - (Margin + 150.548 + 30.427)) < OneMm);
        QVERIFY(qAbs(number.box.top() - (Margin + 19.844)) < OneMm);
        QVERIFY(findAll(words, QString::number(item.orNumber)).isEmpty());
        const Word logo = findAll(words, QStringLiteral("Vantrel")).value(0); // then the notice's
        QVERIFY(logo.box.left() > Margin + 10.054 && logo.box.right() < Margin + 10.054 + 30.692);
        const Word question = one(words, item.question);
        QVERIFY(question.page == 1);
        QVERIFY(qAbs(question.box.left() - (Margin + 12.700)) < OneMm);
        QVERIFY(qAbs(question.box.top() - (Margin + 29.104)) < OneMm);

        // The choices: the letters with their texts, each on the line the memo gives it, the
        // first at the top of the header band under the title band.
        const Word first = one(words, QStringLiteral("a. ") + item.choices[0]);
        QVERIFY(first.page == 1);
        QVERIFY(qAbs(first.box.left() - (Margin + 12.700)) < OneMm);
        QVERIFY2(qAbs(first.box.top() - (Margin + 35.719 + 4.233)) < OneMm,
            qPrintable(QString::number(first.box.top())));
        const Word second = one(words, QStringLiteral("b. ") + item.choices[1]);
        const qreal pitch = (second.box.top() - first.box.top()) / 2;
        QVERIFY2(pitch > 3 && pitch < 5, qPrintable(QString::number(pitch)));
        for (int i = 0; i < present.size(); ++i) {
            const int choice = present[i].at(0).unicode() - 'a';
            const Word line
                = one(words, present[i] + QLatin1Char(' ') + item.choices[size_t(choice)]);
            QVERIFY2(line.page == 1, qPrintable(present[i]));
            QVERIFY2(qAbs(line.box.top() - (first.box.top() + lineIndex[i] * pitch)) < 0.5,
                qPrintable(present[i]));
        }
        for (const char* letter : { "a.", "b.", "c.", "d.", "e.", "f." }) {
            QCOMPARE(findAll(words, QString::fromLatin1(letter)).size(),
                present.contains(QString::fromLatin1(letter)) ? 1 : 0);
        }
        if (!explanation.isEmpty()) {
            const Word why = one(words, explanation);
            QVERIFY(why.page == 1);
            QVERIFY2(qAbs(why.box.top() - (first.box.top() + lineIndex.last() * pitch)) < 0.5,
                qPrintable(QString::number((why.box.top() - first.box.top()) / pitch)));
        }
        // The memo ends with the explanation's line, empty or not.
        QVERIFY(t->ItemReport->ppMemo2->text.endsWith(QLatin1Char('\n') + explanation));

        // The footer at the bottom of the page.
        const qreal footerTop = PaperHeight - Margin - 32.015;
        const Word product = one(words, QStringLiteral("Korvane 4.0")); // the title has "4.0,"
        QVERIFY(qAbs(product.box.top() - (footerTop + 1.852)) < OneMm);
        QVERIFY(qAbs(product.box.left() - (Margin + 10.054)) < OneMm);
        const Word notice = one(words, ScoreReport::makerNotice());
        QVERIFY(qAbs(notice.box.top() - (footerTop + 1.852)) < OneMm);
        QVERIFY(notice.box.right() < 216 - Margin);
        // Nothing is marked correct on this page, and printing changed nothing of the exam.
        QCOMPARE(t->dtCurrentSet->recNo(), position);
        QCOMPARE(t->SessionMode, qint32(ExamRunning));
    }

    // A question too long for one page goes on over the next page instead of running over the
    // footer or being cut off.
    void longItemPageGoesOn()
    {
        TTestForm* t = forms().TestForm;
        Item big = caseItems().first();
        big.question = numberedWords(QStringLiteral("Q"), 1500);
        ItemExam::start(t, { big });
        t->ExamTitle = QStringLiteral("Practice Exam C");
        const QString pdf = printItem(QStringLiteral("Practice Exam C - Item 1.pdf"));
        QVERIFY(!pdf.isEmpty());
        QVERIFY(pageCount(pdf) >= 2);
        const QList<Word> words = wordsOf(pdf);
        checkNumberedWords(words, QStringLiteral("Q"), 1500, PaperHeight - Margin - 32.015);
        // The choices follow the question, together, on the last page or the one after it.
        const Word last = one(words, QStringLiteral("Q1500"));
        const Word a = one(words, QStringLiteral("a. alpha one"));
        const Word why = one(words, QStringLiteral("Explanation one"));
        QVERIFY(
            a.page == last.page + 1 || (a.page == last.page && a.box.top() > last.box.bottom()));
        QCOMPARE(why.page, a.page);
        QCOMPARE(pageCount(pdf), a.page);
        QCOMPARE(findAll(words, QStringLiteral("Item Number: 1")).size(), 1);
    }

    // "Print all items in this exam": the title band on the first page, one block per item with
    // its ID, question, the choices with the correct ones ticked and the empty ones c to f left
    // out, the explanation in italics, page numbers.
    void allItems()
    {
        TTestForm* t = forms().TestForm;
        const QList<Item> items = caseItems();
        ItemExam::start(t, items);
        t->ExamTitle = QStringLiteral("Practice Exam C");
        const QString pdf = printAll();
        QVERIFY(!pdf.isEmpty());
        const QString info = runTool(QStringLiteral("pdfinfo"), { pdf });
        QVERIFY2(info.contains(QStringLiteral("612 x 792 pts (letter)")), qPrintable(info));
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Report1\\n"))),
            qPrintable(info));
        const QList<Word> words = wordsOf(pdf);
        const int pages = pageCount(pdf);
        QVERIFY(pages >= 1);

        const Word title = one(words, QStringLiteral("Korvane 4.0, Practice Exam C"));
        QCOMPARE(title.page, 1);
        QVERIFY(qAbs(title.box.right() - (Margin + 148.961 + 42.333)) < OneMm);
        QVERIFY(qAbs(title.box.top() - (Margin + 6.350)) < OneMm);
        const Word all = one(words, QStringLiteral("All Items in Practice Exam C"));
        QCOMPARE(all.page, 1);
        QVERIFY(qAbs(all.box.right() - (Margin + 163.777 + 27.252)) < OneMm);
        QVERIFY(qAbs(all.box.top() - (Margin + 12.700)) < OneMm);

        // Item 1 comes right under the title band.
        const Word id1 = one(words, QStringLiteral("Item ID: 501"));
        QCOMPARE(id1.page, 1);
        QVERIFY(qAbs(id1.box.left() - (Margin + 8.467)) < OneMm);
        QVERIFY2(qAbs(id1.box.top() - (Margin + 20.373 + 0.794)) < OneMm,
            qPrintable(QString::number(id1.box.top())));
        const qreal band1 = Margin + 20.373;
        const Word q1 = one(words, items[0].question);
        QVERIFY(qAbs(q1.box.left() - (Margin + 10.583)) < OneMm);
        QVERIFY(qAbs(q1.box.top() - (band1 + 6.879)) < OneMm);
        const Word a1 = one(words, QStringLiteral("a. alpha one"));
        QVERIFY(qAbs(a1.box.top() - (band1 + 17.727 + 0.794)) < OneMm);
        QVERIFY(qAbs(a1.box.left() - (Margin + 20.108)) < OneMm);
        const Word alpha = one(words, QStringLiteral("alpha one"));
        QVERIFY(qAbs(alpha.box.left() - (Margin + 25.400)) < OneMm);

        // Only a and b: the explanation follows region b directly.
        const Word b1 = one(words, QStringLiteral("b. bravo one"));
        const Word e1 = one(words, QStringLiteral("Explanation one"));
        QVERIFY(qAbs(b1.box.top() - a1.box.top() - 6.35) < 0.5);
        // Region b is 6.085 high, its letter 0.794 under its top, the explanation 5.292 under it.
        QVERIFY2(qAbs(e1.box.top() - b1.box.top() - (6.085 - 0.794 + 5.292)) < 0.5,
            qPrintable(QString::number(e1.box.top() - b1.box.top())));
        QVERIFY(qAbs(e1.box.left() - (Margin + 12.700)) < OneMm);
        QCOMPARE(lettersIn(words, QStringLiteral("Item ID: 501"), QStringLiteral("Item ID: 502")),
            QStringList({ "a.", "b." }));

        // d empty between c and e: region d is hidden and e comes right under c.
        const Word c2 = one(words, QStringLiteral("c. charlie two"));
        const Word e2 = one(words, QStringLiteral("e. echo two"));
        QCOMPARE(c2.page, e2.page);
        QVERIFY2(qAbs(e2.box.top() - c2.box.top() - 6.35) < 0.5,
            qPrintable(QString::number(e2.box.top() - c2.box.top())));
        const Word x2 = one(words, QStringLiteral("Explanation two"));
        QVERIFY(qAbs(x2.box.top() - e2.box.top() - (6.35 - 0.794 + 5.292)) < 0.5);
        QCOMPARE(lettersIn(words, QStringLiteral("Item ID: 502"), QStringLiteral("Item ID: 503")),
            QStringList({ "a.", "b.", "c.", "e." }));

        // All six, empty explanation: nothing after f, the next item follows.
        QCOMPARE(lettersIn(words, QStringLiteral("Item ID: 503"), QStringLiteral("Item ID: 504")),
            QStringList({ "a.", "b.", "c.", "d.", "e.", "f." }));
        const Word f3 = one(words, QStringLiteral("f. foxtrot three"));
        const Word a3 = one(words, QStringLiteral("a. alpha three"));
        QVERIFY(qAbs(f3.box.top() - a3.box.top() - (49.477 - 17.727)) < 0.5);

        // A question of several lines pushes the choices and the explanation down; the block
        // grows to hold them.
        const Word q4end = one(words, QStringLiteral("fourthends"));
        const Word a4 = one(words, QStringLiteral("a. alpha four"));
        QVERIFY(q4end.page == a4.page);
        QVERIFY(a4.box.top() > q4end.box.bottom() + 3);
        const Word x4end = one(words, QStringLiteral("explfourends"));
        QVERIFY(x4end.page == a4.page);

        // Items in their order.
        qreal lastTop = -1;
        int lastPage = 1;
        for (int id = 501; id <= 504; ++id) {
            const Word w = one(words, QStringLiteral("Item ID: %1").arg(id));
            QVERIFY2(w.page > lastPage || (w.page == lastPage && w.box.top() > lastTop),
                qPrintable(QString::number(id)));
            lastPage = w.page;
            lastTop = w.box.top();
        }

        // The page number in every footer.
        const qreal footerTop = PaperHeight - Margin - 19.579;
        for (int page = 1; page <= pages; ++page) {
            const Word number = one(words, QStringLiteral("Page: %1").arg(page));
            QCOMPARE(number.page, page);
            QVERIFY(qAbs(number.box.right() - (Margin + 179.917 + 9.525)) < OneMm);
            QVERIFY(qAbs(number.box.top() - (footerTop + 1.588)) < OneMm);
        }
        QCOMPARE(findAll(words, ScoreReport::makerNotice()).size(), pages);

        // The explanations are set in italics.
        const QString fonts = runTool(QStringLiteral("pdffonts"), { pdf });
        QVERIFY2(
            fonts.contains(QRegularExpression(QStringLiteral("Sans-Italic"))), qPrintable(fonts));

        // The boxes: ticked for the correct choices only.
        struct Tick {
            QString line;
            bool ticked;
        };
        const QList<Tick> ticks { { QStringLiteral("a. alpha one"), false },
            { QStringLiteral("b. bravo one"), true }, { QStringLiteral("a. alpha two"), false },
            { QStringLiteral("b. bravo two"), false }, { QStringLiteral("c. charlie two"), true },
            { QStringLiteral("e. echo two"), true }, { QStringLiteral("a. alpha three"), true },
            { QStringLiteral("d. delta three"), false },
            { QStringLiteral("f. foxtrot three"), true } };
        QHash<int, QImage> pictures;
        for (const Tick& tick : ticks) {
            const Word line = one(words, tick.line);
            QVERIFY2(line.page > 0, qPrintable(tick.line));
            if (!pictures.contains(line.page))
                pictures[line.page] = pagePicture(
                    pdf, line.page, m_dir.filePath(QStringLiteral("ticks-%1").arg(line.page)));
            const QImage& page = pictures[line.page];
            QVERIFY(!page.isNull());
            // The box: left 14.817 in the band, 4.763 wide, 0.794 under the region's top like
            // the letter; a square of 3.2 mm from there, in the middle of that width.
            const QPointF centre(Margin + 14.817 + 4.763 / 2, line.box.top() + 1.6);
            const int inside = darkAround(page, centre, 1.0);
            QVERIFY2(tick.ticked ? inside > 20 : inside == 0,
                qPrintable(tick.line + QStringLiteral(": ") + QString::number(inside)));
            // The outline is there either way.
            QVERIFY2(darkAround(page, centre + QPointF(1.55, 0), 0.2) > 0, qPrintable(tick.line));
            QVERIFY2(darkAround(page, centre - QPointF(1.55, 0), 0.2) > 0, qPrintable(tick.line));
        }
    }

    // 60 items with long texts and one taller than a page: no block is cut across pages except
    // the tall one, which starts on a new page and goes on over the next; nothing runs into the
    // footer; every line is printed once. The exam clock is served meanwhile.
    void pageBreaks()
    {
        TTestForm* t = forms().TestForm;
        QList<Item> items;
        for (int i = 1; i <= 60; ++i) {
            Item item;
            item.question = QStringLiteral("Q%1start ").arg(i) + prose(60 + (i * 37) % 90, i);
            for (int c = 0; c < 6; ++c)
                item.choices[size_t(c)] = c < 3 + i % 4
                    ? QStringLiteral("C%1x%2 ").arg(i).arg(c) + prose(12 + (i * c) % 30, i + c)
                    : QString();
            item.key = QStringLiteral("100100");
            item.explanation = prose(50 + (i * 11) % 70, i + 7) + QStringLiteral(" E%1end").arg(i);
            item.orNumber = 2000 + i;
            items << item;
        }
        Item& tall = items[29];
        tall.question = QStringLiteral("Q30start ") + numberedWords(QStringLiteral("T"), 1500);
        ItemExam::start(t, items);
        t->ExamTitle = QStringLiteral("Practice Exam D");

        // The clock runs while the pages are painted: ticks that come meanwhile are handled.
        TestWallClock clock;
        t->Timer1->setWallClock(&clock);
        t->TimeLimit = 1.0 / 24;
        t->Settings.TimerOn = true;
        t->StartExamClock();
        QVERIFY(t->Timer1->enabled());
        int ticksWhilePrinting = 0;
        QTimer watcher;
        watcher.setInterval(5);
        connect(&watcher, &QTimer::timeout, this, [&] {
            if (t->ppReport1->printer().printerState() != QPrinter::Active)
                return;
            clock.advanceSeconds(1);
            if (t->Timer1->fireTick())
                ++ticksWhilePrinting;
        });
        watcher.start();
        const QString pdf = printAll();
        watcher.stop();
        t->Timer1->setWallClock(nullptr);
        QVERIFY(!pdf.isEmpty());
        QVERIFY2(ticksWhilePrinting > 0, "no event was handled while the pages were painted");
        QVERIFY(t->Timer1->enabled());
        QCOMPARE(t->TimeLabel->text(), ExamClock::timeText(t->TimeLimit - t->ElapsedTime));
        QVERIFY(t->ElapsedTime > 0);

        const QList<Word> words = wordsOf(pdf);
        const int pages = pageCount(pdf);
        QVERIFY(pages > 15);
        const qreal footerTop = PaperHeight - Margin - 19.579;
        for (const Word& w : words) {
            if (!w.text.startsWith(QLatin1String("Page:")) && w.box.top() < footerTop)
                QVERIFY2(w.box.bottom() < footerTop + 0.5,
                    qPrintable(w.text + QStringLiteral(" on page ") + QString::number(w.page)));
        }
        for (int page = 1; page <= pages; ++page)
            QCOMPARE(one(words, QStringLiteral("Page: %1").arg(page)).page, page);
        QCOMPARE(one(words, QStringLiteral("All Items in Practice Exam D")).page, 1);

        int lastPage = 1;
        for (int i = 1; i <= 60; ++i) {
            const Word id = one(words, QStringLiteral("Item ID: %1").arg(2000 + i));
            const Word start = one(words, QStringLiteral("Q%1start").arg(i));
            const Word end = one(words, QStringLiteral("E%1end").arg(i));
            QVERIFY2(id.page > 0 && start.page > 0 && end.page > 0, qPrintable(QString::number(i)));
            QVERIFY2(id.page >= lastPage, qPrintable(QString::number(i)));
            lastPage = end.page;
            if (i == 30) {
                // The tall item starts at the top of a page and ends on a later one.
                QVERIFY(id.page > one(words, QStringLiteral("E29end")).page);
                QVERIFY2(qAbs(id.box.top() - (Margin + 0.794)) < OneMm,
                    qPrintable(QString::number(id.box.top())));
                QVERIFY(end.page > id.page);
                continue;
            }
            // Never cut: the block's first and last words on one page.
            QVERIFY2(id.page == end.page, qPrintable(QString::number(i)));
            for (int c = 0; c < 3 + i % 4; ++c)
                QCOMPARE(one(words, QStringLiteral("C%1x%2").arg(i).arg(c)).page, id.page);
        }
        checkNumberedWords(words, QStringLiteral("T"), 1500, footerTop);
    }

    // After printing all items, or cancelling, the exam set is on the item that was shown, the
    // display follows it again after at most one redraw, and the answers, the marks, the mode and
    // the clock are untouched.
    void returnsToShownItem_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<qint32>("mode");
        QTest::addColumn<int>("redraws");
        QTest::newRow("printed while running") << true << qint32(ExamRunning) << 1;
        QTest::newRow("printed with the answers shown") << true << qint32(AnswersShown) << 1;
        // A cancelled dialog has moved nothing, so there is nothing to draw again.
        QTest::newRow("cancelled") << false << qint32(ExamRunning) << 0;
    }
    void returnsToShownItem()
    {
        QFETCH(bool, accept);
        QFETCH(qint32, mode);
        QFETCH(int, redraws);
        TTestForm* t = forms().TestForm;
        QList<Item> items = caseItems();
        items << caseItems();
        ItemExam::start(t, items);
        t->ExamTitle = QStringLiteral("Practice Exam C");
        t->SessionMode = mode;
        t->Settings.TimerOn = true;
        t->TimeLimit = 1.0 / 24;
        t->StartExamClock();
        t->dtCurrentSet->setRecNo(3);
        itemStates()[2].Chosen[0] = true;
        itemStates()[2].Marked = true;
        itemStates()[5].Chosen[3] = true;
        t->ShowItem();
        const ItemStates before = itemStates();
        const bool clockOn = t->Timer1->enabled();
        QCOMPARE(t->Label1->text(), QStringLiteral("Item 3 of 8"));

        int notifications = 0;
        QStringList shown;
        const auto counter = connect(t->dtCurrentSet, &Table::dataChanged, this, [&] {
            ++notifications;
            shown << t->Label1->text();
        });
        const QString target = m_dir.filePath(QStringLiteral("All Items in Practice Exam C.pdf"));
        QFile::remove(target);
        t->ppReport1->printer().setOutputFileName(m_dir.filePath(QStringLiteral("x.pdf")));
        answerPrintDialog(accept);
        t->Print2->trigger();
        disconnect(counter);

        QCOMPARE(QFile::exists(target), accept);
        QCOMPARE(notifications, redraws);
        QCOMPARE(t->dtCurrentSet->recNo(), 3);
        QCOMPARE(t->Label1->text(), QStringLiteral("Item 3 of 8"));
        QCOMPARE(t->QText->text(), items[2].question);
        QCOMPARE(t->SessionMode, mode);
        QCOMPARE(t->Timer1->enabled(), clockOn);
        QCOMPARE(itemStates().size(), before.size());
        for (qsizetype i = 0; i < before.size(); ++i) {
            QCOMPARE(itemStates()[i].Chosen, before[i].Chosen);
            QCOMPARE(itemStates()[i].Marked, before[i].Marked);
            QCOMPARE(itemStates()[i].Correct, before[i].Correct);
        }
        QCOMPARE(t->MarkBox->isChecked(), true);
        // The display follows the exam set again.
        QTest::mouseClick(t->NextButton, Qt::LeftButton);
        QCOMPARE(t->Label1->text(), QStringLiteral("Item 4 of 8"));
        QCOMPARE(t->QText->text(), items[3].question);
    }

    // "&Print this item" cancelled prints nothing; both commands are off without an exam.
    void cancelAndNoExam()
    {
        TTestForm* t = forms().TestForm;
        ItemExam::start(t, caseItems());
        QVERIFY(t->Print1->isEnabled());
        QVERIFY(t->Print2->isEnabled());
        const QString target = m_dir.filePath(QStringLiteral("Practice Exam E - Item 2.pdf"));
        QFile::remove(target);
        t->ExamTitle = QStringLiteral("Practice Exam E");
        t->dtCurrentSet->setRecNo(2);
        t->ItemReport->printer().setOutputFileName(m_dir.filePath(QStringLiteral("x.pdf")));
        bool seen = false;
        answerPrintDialog(false, &seen);
        t->Print1->trigger();
        QVERIFY(seen);
        QVERIFY(!QFile::exists(target));
        QCOMPARE(t->dtCurrentSet->recNo(), 2);

        t->CloseCurrentExam();
        QVERIFY(!t->Print1->isEnabled());
        QVERIFY(!t->Print2->isEnabled());
        // Even when called, nothing is asked without an exam.
        seen = false;
        answerPrintDialog(false, &seen);
        t->Print2Click();
        t->Print1Click();
        QTest::qWait(20);
        QVERIFY(!seen);
    }

    // Without any printer the dialog offers a file in the documents folder named after the
    // printout; the next printout offers its own name in the folder of the last one.
    void noPrinterOffersAFile()
    {
        if (!QPrinterInfo::availablePrinterNames().isEmpty())
            QSKIP("this machine has printers");
        TTestForm* t = forms().TestForm;
        ItemExam::start(t, caseItems());
        t->ExamTitle = QStringLiteral("Practice Exam C");
        t->dtCurrentSet->setRecNo(2);
        t->ItemReport->printer().setOutputFileName(QString());
        t->ppReport1->printer().setOutputFileName(QString());
        const QString item2 = offeredFile(t->Print1);
        t->dtCurrentSet->setRecNo(3);
        const QString item3 = offeredFile(t->Print1);
        const QString all = offeredFile(t->Print2);
        QCOMPARE(item2,
            ReportPrinting::documentsPdfPath(QStringLiteral("Practice Exam C - Item 2.pdf")));
        QCOMPARE(item3,
            ReportPrinting::documentsPdfPath(QStringLiteral("Practice Exam C - Item 3.pdf")));
        QCOMPARE(all,
            ReportPrinting::documentsPdfPath(QStringLiteral("All Items in Practice Exam C.pdf")));
        QCOMPARE(t->dtCurrentSet->recNo(), 3);
    }

    // Cancel in the progress window: printing stops, the half-written file is removed, nothing is
    // reported, and the exam is as it was.
    void cancelWhilePrinting()
    {
        TTestForm* t = forms().TestForm;
        QList<Item> items;
        for (int i = 0; i < 60; ++i) {
            Item item = caseItems()[3];
            item.orNumber = 3000 + i;
            items << item;
        }
        ItemExam::start(t, items);
        t->ExamTitle = QStringLiteral("Practice Exam F");
        t->dtCurrentSet->setRecNo(5);
        const QString file = m_dir.filePath(QStringLiteral("All Items in Practice Exam F.pdf"));
        QFile::remove(file);
        t->ppReport1->printer().setOutputFileName(m_dir.filePath(QStringLiteral("x.pdf")));
        // Once pages are being painted, the Cancel button of the progress window is pressed.
        bool pressed = false;
        QTimer watcher;
        watcher.setInterval(1);
        connect(&watcher, &QTimer::timeout, this, [&] {
            auto* progress = t->findChild<QProgressDialog*>();
            if (!pressed && progress
                && t->ppReport1->printer().printerState() == QPrinter::Active) {
                pressed = true;
                progress->cancel();
            }
        });
        watcher.start();
        ScriptedMessageBoxes boxes;
        answerPrintDialog(true);
        t->Print2->trigger();
        watcher.stop();
        QVERIFY(pressed);
        QVERIFY(!QFile::exists(file));
        QVERIFY(boxes.asked().empty());
        QCOMPARE(t->dtCurrentSet->recNo(), 5);
        QCOMPARE(t->Label1->text(), QStringLiteral("Item 5 of 60"));
        QVERIFY(!t->findChild<QProgressDialog*>());
    }

    // A file that cannot be written is reported in the error box; the exam set is still back on
    // the item shown.
    void unwritableFile()
    {
        TTestForm* t = forms().TestForm;
        ItemExam::start(t, caseItems());
        t->ExamTitle = QStringLiteral("Practice Exam C");
        t->dtCurrentSet->setRecNo(4);
        ScriptedMessageBoxes boxes;
        for (QAction* command : { t->Print2, t->Print1 }) {
            QPrinter& printer
                = command == t->Print2 ? t->ppReport1->printer() : t->ItemReport->printer();
            printer.setOutputFileName(QStringLiteral("/proc/no-such-folder/x.pdf"));
            answerPrintDialog(true);
            command->trigger();
        }
        QCOMPARE(boxes.asked().size(), size_t(2));
        for (const auto& asked : boxes.asked()) {
            QVERIFY(asked.isError);
            QVERIFY2(asked.text.contains(QStringLiteral("could not be printed")),
                qPrintable(asked.text));
        }
        QCOMPARE(t->dtCurrentSet->recNo(), 4);
        QCOMPARE(t->Label1->text(), QStringLiteral("Item 4 of 4"));
    }

    // The clock runs while the print dialog is open: when the exam ends meanwhile (its time ran
    // out and it was graded and closed), nothing is printed and nothing fails.
    void examEndsWhileDialogOpen()
    {
        TTestForm* t = forms().TestForm;
        ItemExam::start(t, caseItems());
        t->ExamTitle = QStringLiteral("Practice Exam G");
        const QString file = m_dir.filePath(QStringLiteral("All Items in Practice Exam G.pdf"));
        QFile::remove(file);
        t->ppReport1->printer().setOutputFileName(m_dir.filePath(QStringLiteral("x.pdf")));
        ScriptedMessageBoxes boxes;
        QTimer::singleShot(0, this, [t] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            t->CloseCurrentExam();
            if (dialog)
                dialog->accept();
        });
        t->Print2->trigger();
        QVERIFY(!QFile::exists(file));
        QVERIFY(boxes.asked().empty());
        QCOMPARE(t->SessionMode, qint32(NoExam));
    }

    // The user exam's own item numbers are the printed IDs.
    void userItemNumbers()
    {
        TTestForm* t = forms().TestForm;
        QList<Item> items = caseItems();
        items[0].orNumber = 7;
        items[1].orNumber = 12345;
        ItemExam::start(t, items.mid(0, 2));
        t->ExamTitle = QStringLiteral("User Exam");
        const QString pdf = printAll();
        QVERIFY(pdf.endsWith(QStringLiteral("/All Items in User Exam.pdf")));
        const QList<Word> words = wordsOf(pdf);
        QCOMPARE(one(words, QStringLiteral("Item ID: 7")).page, 1);
        QCOMPARE(one(words, QStringLiteral("Item ID: 12345")).page, 1);
    }

private:
    // Accepts (printing to the printer's file) or cancels the print dialog once it is up. An
    // accepting dialog hands back A4 paper, as a printer's own default would be: the printout
    // must still come out on Letter.
    void answerPrintDialog(bool accept, bool* seen = nullptr)
    {
        QTimer::singleShot(0, this, [accept, seen] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            if (seen)
                *seen = dialog != nullptr;
            if (!dialog)
                return;
            if (accept) {
                dialog->printer()->setPageSize(QPageSize(QPageSize::A4));
                dialog->accept();
            } else {
                dialog->reject();
            }
        });
    }

    // The file the print dialog offers when `command` opens it; the dialog is cancelled.
    QString offeredFile(QAction* command)
    {
        QString offered;
        QTimer::singleShot(0, this, [&offered] {
            if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
                offered = dialog->printer()->outputFileName();
                dialog->reject();
            }
        });
        command->trigger();
        return offered;
    }

    // The item on display printed through "&Print this item" to a file in the temporary folder;
    // the command names the file itself.
    QString printItem(const QString& expectedName)
    {
        TTestForm* t = forms().TestForm;
        const QString pdf = m_dir.filePath(expectedName);
        QFile::remove(pdf);
        t->ItemReport->printer().setOutputFileName(m_dir.filePath(QStringLiteral("x.pdf")));
        ScriptedMessageBoxes boxes;
        bool seen = false;
        answerPrintDialog(true, &seen);
        t->Print1->trigger();
        if (!seen || !boxes.asked().empty() || !QFile::exists(pdf))
            return {};
        return pdf;
    }

    // All items printed through "Print all items in this exam" to a file in the temporary
    // folder, named by the command after the exam.
    QString printAll()
    {
        TTestForm* t = forms().TestForm;
        const QString file = m_dir.filePath(
            QStringLiteral("All Items in ") + t->ExamTitle + QStringLiteral(".pdf"));
        QFile::remove(file);
        t->ppReport1->printer().setOutputFileName(m_dir.filePath(QStringLiteral("x.pdf")));
        ScriptedMessageBoxes boxes;
        bool seen = false;
        answerPrintDialog(true, &seen);
        t->Print2->trigger();
        if (!seen || !boxes.asked().empty() || !QFile::exists(file))
            return {};
        return file;
    }

    // The letters printed between two item IDs (on the page of the first), top down.
    static QStringList lettersIn(const QList<Word>& words, const QString& from, const QString& to)
    {
        const Word start = one(words, from);
        const Word end = one(words, to);
        QStringList letters;
        for (const Word& w : words) {
            if (w.page != start.page || w.box.top() < start.box.top())
                continue;
            if (end.page == start.page && w.box.top() >= end.box.top())
                continue;
            if (w.text.size() == 2 && w.text.at(1) == QLatin1Char('.') && w.text.at(0).isLower())
                letters << w.text;
        }
        return letters;
    }

    // The numbered words each once, in order from page to page, above the footer.
    static void checkNumberedWords(
        const QList<Word>& words, const QString& prefix, int count, qreal footerTop)
    {
        QHash<QString, int> seen;
        int page = 0;
        qreal top = -1;
        qreal left = -1;
        for (const Word& w : words) {
            if (!w.text.startsWith(prefix) || w.text.size() != prefix.size() + 4)
                continue;
            ++seen[w.text];
            const bool later = w.page > page || (w.page == page && w.box.top() > top + 0.5)
                || (w.page == page && qAbs(w.box.top() - top) <= 0.5 && w.box.left() > left);
            QVERIFY2(later, qPrintable(w.text));
            QVERIFY2(w.box.bottom() < footerTop, qPrintable(w.text));
            page = w.page;
            top = w.box.top();
            left = w.box.left();
        }
        for (int i = 1; i <= count; ++i) {
            const QString word = QStringLiteral("%1%2").arg(prefix).arg(i, 4, 10, QLatin1Char('0'));
            QVERIFY2(seen.value(word) == 1, qPrintable(word));
        }
    }

    std::unique_ptr<TestSupport::ProgramWindows> m_folder;
    QTemporaryDir m_dir;
};

KORVANE_TEST_MAIN(TestItemPrinting)
#include "tst_itemprinting.moc"
