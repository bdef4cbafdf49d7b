// The printed score report: filled by grading, rendered to PDF in a temporary folder and read
// back with the poppler tools: texts, places in millimetres, lines, paper and page count.
#include "ScoreExam.h"
#include "PdfText.h"
#include "TestSupport.h"
#include "app/Forms.h"
#include "app/KorvaneApplication.h"
#include "exam/TestUnit.h"
#include "grading/ScoreReport.h"
#include "grading/ScoreUnit.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

namespace {

constexpr qreal PointsPerMm = 72 / 25.4;
constexpr qreal Margin = 6.35; // mm
constexpr qreal PaperHeight = 279.4; // Letter, mm
constexpr qreal FooterTop = PaperHeight - Margin - 25.665; // footer band on the paper, mm

// One word of the page as pdftotext places it, in millimetres from the paper's top left.
struct Word {
    QRectF box;
    QString text;
};

using TestSupport::runTool;

// The page's words with their boxes in millimetres.
QList<Word> wordsOf(const QString& pdf)
{
    QList<Word> words;
    for (const TestSupport::PdfWord& w : TestSupport::pdfWords(pdf))
        words.append({ QRectF(w.box.topLeft() / PointsPerMm, w.box.bottomRight() / PointsPerMm),
            w.text });
    return words;
}

// Where the words of `phrase` follow each other on the page; an empty box when they do not.
QRectF find(const QList<Word>& words, const QString& phrase)
{
    const QStringList parts = phrase.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i + parts.size() <= words.size(); ++i) {
        QRectF box;
        bool match = true;
        for (qsizetype k = 0; k < parts.size() && match; ++k) {
            match = words[i + k].text == parts[k];
            box = box.isNull() ? words[i + k].box : box.united(words[i + k].box);
        }
        if (match)
            return box;
    }
    return {};
}

// A place on the paper from a place in a band.
QPointF header(qreal left, qreal top)
{
    return { Margin + left, Margin + top };
}
QPointF footer(qreal left, qreal top)
{
    return { Margin + left, FooterTop + top };
}

// Width of one blank of the font in mm, as the PDF writer sets it.
qreal blankMm(const QFont& font)
{
    QPdfWriter writer(QStringLiteral("/dev/null"));
    writer.setResolution(1200);
    return QFontMetricsF(font, &writer).horizontalAdvance(QLatin1Char(' ')) * 25.4 / 1200;
}

// True when the picture has a dark pixel within a millimetre of (xMm, yMm), looking up and down.
bool darkNear(const QImage& page, qreal pixelsPerMm, qreal xMm, qreal yMm, bool vertical = false)
{
    for (qreal d = -1; d <= 1; d += 1 / pixelsPerMm) {
        const qreal x = vertical ? xMm + d : xMm;
        const qreal y = vertical ? yMm : yMm + d;
        const QPoint p(qRound(x * pixelsPerMm), qRound(y * pixelsPerMm));
        if (page.valid(p) && qGray(page.pixel(p)) < 100)
            return true;
    }
    return false;
}

} // namespace

class TestScoreReport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        m_folder = std::make_unique<TestSupport::ProgramFolder>();
        QVERIFY(m_folder->isValid());
        QVERIFY2(QFile::exists(QStringLiteral("/usr/bin/pdftotext")), "poppler-utils are needed");
        Forms::create();
        QVERIFY(m_dir.isValid());
        // 60 items with 51 right: the score is shown as 850 and fails.
        grade({ 10, 12, 8, 10, 10, 10 }, { 9, 10, 8, 7, 9, 8 });
        m_pdf = render(QStringLiteral("report.pdf"));
        QVERIFY(!m_pdf.isEmpty());
        m_words = wordsOf(m_pdf);
        QVERIFY(!m_words.isEmpty());
    }
    void cleanupTestCase()
    {
        Forms::destroy();
        m_folder.reset();
    }

    void onePageOfLetter()
    {
        const QString info = runTool(QStringLiteral("pdfinfo"), { m_pdf });
        QVERIFY2(
            info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info));
        QVERIFY2(info.contains(QStringLiteral("612 x 792 pts (letter)")), qPrintable(info));
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Score Report\\n"))),
            qPrintable(info));
    }

    void texts()
    {
        const QString text = runTool(
            QStringLiteral("pdftotext"), { QStringLiteral("-layout"), m_pdf, QStringLiteral("-") });
        const QStringList expected {
            QStringLiteral("Ann Example,  Korvane 4.0,  Practice Exam C"),
            QStringLiteral("Vantrel"),
            QStringLiteral("Examination Score Report"),
            QStringLiteral("Required score"),
            QStringLiteral("Your score"),
            QStringLiteral("Passing Score: 850   Your Score: 850   Grade: Fail"),
            QStringLiteral("Sections"),
            QStringLiteral("Planning (9/10)"),
            QStringLiteral("Installation and Configuration (10/12)"),
            QStringLiteral("Managing Resources (8/8)"),
            QStringLiteral("Connectivity (7/10)"),
            QStringLiteral("Monitoring and Optimization (9/10)"),
            QStringLiteral("Troubleshooting (8/10)"),
            QStringLiteral("Korvane 4.0"),
            ScoreReport::makerNotice(),
        };
        // In this order from the top of the page down; the layout text keeps no double blanks.
        const QString flat = text.simplified();
        qsizetype from = 0;
        for (const QString& phrase : expected) {
            const qsizetype at = flat.indexOf(phrase.simplified(), from);
            QVERIFY2(at >= 0, qPrintable(phrase + QStringLiteral(" in:\n") + text));
            from = at + phrase.simplified().size();
        }
        // Both axes are labelled.
        for (const char* number : { "0", "100", "500", "1000", "10", "50" })
            QVERIFY2(!find(m_words, QString::fromLatin1(number)).isNull(), number);
    }

    // Places of the texts: within a millimetre of their design, counted from the text's edge
    // that the alignment holds.
    void places()
    {
        const qreal oneMm = 1.0;
        ScoreReport& report = *forms().ScoreForm->ppReport1;

        const QRectF title
            = find(m_words, QStringLiteral("Ann Example, Korvane 4.0, Practice Exam C"));
        QVERIFY(!title.isNull());
        QVERIFY2(qAbs(title.right() - header(114.300 + 67.998, 0).x()) < oneMm,
            qPrintable(QString::number(title.right())));
        QVERIFY2(qAbs(title.top() - header(0, 7.673).y()) < oneMm,
            qPrintable(QString::number(title.top())));

        const QRectF heading = find(m_words, QStringLiteral("Examination Score Report"));
        QVERIFY2(qAbs(heading.center().x() - header(76.465 + 48.948 / 2, 0).x()) < oneMm,
            qPrintable(QString::number(heading.center().x())));
        QVERIFY2(qAbs(heading.top() - header(0, 22.225).y()) < oneMm,
            qPrintable(QString::number(heading.top())));

        const QRectF line
            = find(m_words, QStringLiteral("Passing Score: 850 Your Score: 850 Grade: Fail"));
        QVERIFY(!line.isNull());
        QVERIFY2(qAbs(line.center().x() - header(51.329 + 96.309 / 2, 0).x()) < oneMm,
            qPrintable(QString::number(line.center().x())));
        QVERIFY2(qAbs(line.top() - header(0, 68.527).y()) < oneMm,
            qPrintable(QString::number(line.top())));

        // " Sections " is right-aligned with its closing blank.
        const QRectF sections = find(m_words, QStringLiteral("Sections"));
        const qreal blank = blankMm(report.ppLabel3->font);
        QVERIFY2(qAbs(sections.right() + blank - header(16.933 + 16.404, 0).x()) < oneMm,
            qPrintable(QString::number(sections.right())));
        QVERIFY2(qAbs(sections.top() - header(0, 88.106).y()) < oneMm,
            qPrintable(QString::number(sections.top())));

        const QRectF logo = find(m_words, QStringLiteral("Vantrel"));
        QVERIFY(
            logo.left() > header(14.552, 0).x() && logo.right() < header(14.552 + 29.104, 0).x());
        QVERIFY(logo.top() > header(0, 7.144).y() - oneMm
            && logo.bottom() < header(0, 7.144 + 9.790).y() + oneMm);

        const QRectF product = find(m_words, QStringLiteral("Korvane 4.0"));
        // The first "Korvane 4.0" is inside the result title; the footer's is the lowest one.
        QRectF footerProduct;
        for (qsizetype i = 0; i + 1 < m_words.size(); ++i) {
            if (m_words[i].text == QLatin1String("Korvane")
                && m_words[i + 1].text == QLatin1String("4.0"))
                footerProduct = m_words[i].box.united(m_words[i + 1].box);
        }
        QVERIFY(!product.isNull());
        QVERIFY2(qAbs(footerProduct.left() - footer(10.054, 0).x()) < oneMm,
            qPrintable(QString::number(footerProduct.left())));
        QVERIFY2(qAbs(footerProduct.top() - footer(0, 2.381).y()) < oneMm,
            qPrintable(QString::number(footerProduct.top())));

        const QRectF notice = find(m_words, ScoreReport::makerNotice());
        QVERIFY(!notice.isNull());
        QVERIFY2(qAbs(notice.right() - footer(128.059 + 54.504, 0).x()) < oneMm,
            qPrintable(QString::number(notice.right())));
        QVERIFY2(qAbs(notice.top() - footer(0, 2.381).y()) < oneMm,
            qPrintable(QString::number(notice.top())));

        // The date of printing, right-aligned under the line.
        const QRectF date = find(m_words, m_dateText);
        QVERIFY2(!date.isNull(), qPrintable(m_dateText));
        QVERIFY2(qAbs(date.right() - header(163.195 + 19.473, 0).x()) < oneMm,
            qPrintable(QString::number(date.right())));
        QVERIFY2(qAbs(date.top() - header(0, 13.970).y()) < oneMm,
            qPrintable(QString::number(date.top())));
    }

    // The chart copies: inside their boxes, section 1 on top, "Required score" above "Your score".
    void charts()
    {
        const QRectF total(header(16.404, 34.925), QSizeF(165.365, 31.221));
        const QRectF your = find(m_words, QStringLiteral("Your score"));
        const QRectF required = find(m_words, QStringLiteral("Required score"));
        QVERIFY(total.contains(your));
        QVERIFY(total.contains(required));
        QVERIFY(required.bottom() <= your.top());
        const QRectF thousand = find(m_words, QStringLiteral("1000"));
        QVERIFY(total.contains(thousand));

        const QRectF sectionBox(header(10.054, 92.604), QSizeF(177.800, 44.979));
        const QStringList labels { "Planning (9/10)", "Installation and Configuration (10/12)",
            "Managing Resources (8/8)", "Connectivity (7/10)", "Monitoring and Optimization (9/10)",
            "Troubleshooting (8/10)" };
        qreal previous = 0;
        for (const QString& label : labels) {
            const QRectF box = find(m_words, label);
            QVERIFY2(sectionBox.contains(box), qPrintable(label));
            QVERIFY2(box.top() > previous, qPrintable(label));
            previous = box.top();
        }
    }

    // The lines and rectangles, seen on a picture of the page at 10 pixels per millimetre.
    void lines()
    {
        const QString base = m_dir.filePath(QStringLiteral("lines"));
        runTool(QStringLiteral("pdftoppm"),
            { QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("254"),
                QStringLiteral("-singlefile"), m_pdf, base });
        const QImage page(base + QStringLiteral(".png"));
        QVERIFY(!page.isNull());
        const qreal ppm = 10;
        QCOMPARE(page.height(), qRound(PaperHeight * ppm));
        // ppLine1 to the right of the logo box; white inside it.
        QVERIFY(darkNear(page, ppm, header(60, 0).x(), header(0, 13.229).y()));
        QVERIFY(darkNear(page, ppm, header(180, 0).x(), header(0, 13.229).y()));
        QVERIFY(!darkNear(page, ppm, header(185, 0).x(), header(0, 13.229).y()));
        // The logo box's left side and the total chart's frame.
        QVERIFY(darkNear(page, ppm, header(14.552, 0).x(), header(0, 12).y(), true));
        QVERIFY(darkNear(page, ppm, header(100, 0).x(), header(0, 33.338).y()));
        QVERIFY(darkNear(page, ppm, header(15.081, 0).x(), header(0, 50).y(), true));
        QVERIFY(darkNear(page, ppm, header(15.081 + 167.482, 0).x(), header(0, 50).y(), true));
        // ppLine2 beside the caption, and not through it.
        QVERIFY(darkNear(page, ppm, header(100, 0).x(), header(0, 90.223).y()));
        QVERIFY(darkNear(page, ppm, header(180, 0).x(), header(0, 90.223).y()));
        // The footer line.
        QVERIFY(darkNear(page, ppm, footer(12, 0).x(), footer(0, 1.852).y()));
        QVERIFY(darkNear(page, ppm, footer(180, 0).x(), footer(0, 1.852).y()));
        // Nothing in the empty detail band.
        for (qreal y = Margin + 154.517 + 1; y < Margin + 154.517 + 16.140 - 1; y += 1) {
            for (qreal x = 20; x < 200; x += 5)
                QVERIFY(!darkNear(page, ppm, x, y));
        }
    }

    // A long name makes the title smaller so that it stays clear of the logo box.
    void longName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("long") << QStringLiteral("Maximiliana Theodora Wolkenstein-Rautenberg");
        QTest::newRow("very long")
            << QString(QStringLiteral("Bartholomew ")).repeated(20).trimmed();
    }
    void longName()
    {
        QFETCH(QString, name);
        grade({ 1, 0, 0, 0, 0, 0 }, { 1, 0, 0, 0, 0, 0 }, name);
        const QString pdf = render(QStringLiteral("long.pdf"));
        const QList<Word> words = wordsOf(pdf);
        const QRectF logo(header(14.552, 7.144), QSizeF(29.104, 9.790));
        QRectF title;
        for (const Word& w : words) {
            if (w.box.top() < header(0, 13.229).y() && w.box.left() > logo.right() - 5)
                title = title.isNull() ? w.box : title.united(w.box);
        }
        QVERIFY(!title.isNull());
        QVERIFY2(title.left() > logo.right(), qPrintable(QString::number(title.left())));
        QVERIFY2(qAbs(title.right() - header(114.300 + 67.998, 0).x()) < 1,
            qPrintable(QString::number(title.right())));
        grade({ 10, 12, 8, 10, 10, 10 }, { 9, 10, 8, 7, 9, 8 }); // back to the picture's exam
    }

    // A printer that defaults to A4 still gets the Letter page.
    void a4PrinterGetsLetter()
    {
        const QString pdf = m_dir.filePath(QStringLiteral("a4.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
        QVERIFY(forms().ScoreForm->ppReport1->printAccepted(printer));
        const QString info = runTool(QStringLiteral("pdfinfo"), { pdf });
        QVERIFY2(info.contains(QStringLiteral("612 x 792 pts (letter)")), qPrintable(info));
        // The texts stand where they stand on the writer's page.
        const QRectF heading = find(wordsOf(pdf), QStringLiteral("Examination Score Report"));
        QVERIFY2(qAbs(heading.top() - header(0, 22.225).y()) < 1,
            qPrintable(QString::number(heading.top())));
    }

    // The page as a picture for the tour.
    void tour()
    {
        const QString dir = TestSupport::binaryDir() + QStringLiteral("/tour");
        QDir().mkpath(dir);
        const QString base = dir + QStringLiteral("/21-score-report");
        QFile::remove(base + QStringLiteral(".png"));
        QFile::remove(base + QStringLiteral(".pdf"));
        QVERIFY(QFile::copy(m_pdf, base + QStringLiteral(".pdf")));
        runTool(QStringLiteral("pdftoppm"),
            { QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                QStringLiteral("-singlefile"), m_pdf, base });
        const QImage page(base + QStringLiteral(".png"));
        QVERIFY(!page.isNull());
        QCOMPARE(page.size(), QSize(680, 880)); // 8.5 x 11 inches at 80 dpi
    }

private:
    void grade(const ScoreExam::Counts& items, const ScoreExam::Counts& correct,
        const QString& name = QStringLiteral("Ann Example"))
    {
        ScoreExam::start(items, correct, name);
        TScoreForm* s = forms().ScoreForm;
        QTimer::singleShot(0, s, [s] { s->BitBtn1->click(); });
        forms().TestForm->GradeExam();
        QVERIFY(!s->isVisible());
    }

    QString render(const QString& fileName)
    {
        const QString pdf = m_dir.filePath(fileName);
        QPdfWriter writer(pdf);
        writer.setResolution(1200);
        ScoreReport& report = *forms().ScoreForm->ppReport1;
        const QDateTime printed(QDate(2026, 3, 14), QTime(9, 30));
        report.report().setPrintDateTime(printed);
        m_dateText = QLocale().toString(printed.date(), QLocale::ShortFormat);
        if (report.render(&writer) != 1)
            return {};
        return pdf;
    }

    std::unique_ptr<TestSupport::ProgramFolder> m_folder;
    QTemporaryDir m_dir;
    QString m_pdf;
    QString m_dateText;
    QList<Word> m_words;
};

KORVANE_TEST_MAIN(TestScoreReport)
#include "tst_scorereport.moc"
