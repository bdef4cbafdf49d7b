#include "TestSupport.h"
#include "exam/ItemLayout.h"

#include <QLabel>
#include <QTest>

namespace {

// Fixed metrics, so that every pixel is known: each character is 7 pixels wide, a line is as
// high as the font's pixel size, words are separated by blanks and wrap greedily at the width,
// a word longer than the width stands alone on its line and makes the text wider.
class FixedMeasurer : public TextMeasurer {
public:
    static constexpr int CharWidth = 7;

    QSize wrappedSize(const QString& text, int width, const QFont& font) const override
    {
        const int maxChars = std::max(1, width / CharWidth);
        int lines = 0;
        int widest = 0;
        for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
            int line = -1; // characters on the current line, -1 for none yet
            for (const QString& word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                if (line >= 0 && line + 1 + word.size() <= maxChars) {
                    line += 1 + int(word.size());
                    continue;
                }
                if (line >= 0) {
                    ++lines;
                    widest = std::max(widest, line);
                }
                line = int(word.size());
            }
            ++lines;
            widest = std::max(widest, std::max(line, 0));
        }
        return QSize(widest * CharWidth, lines * font.pixelSize());
    }
};

QFont pixelFont(int pixels)
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(pixels);
    return f;
}

// Question lines 16 pixels high, choices 13, explanation 11: each text must be measured in its
// own font for the expected pixels to come out.
ItemFonts testFonts()
{
    return { pixelFont(16), pixelFont(13), pixelFont(11) };
}

// n words of four letters: "wwww wwww ...", 5n - 1 characters.
QString words(int n)
{
    QStringList list;
    for (int i = 0; i < n; ++i)
        list << QStringLiteral("wwww");
    return list.join(QLatin1Char(' '));
}

using Texts = std::array<QString, 6>;

} // namespace

Q_DECLARE_METATYPE(ItemContent)
Q_DECLARE_METATYPE(ItemAreaState)

// The layout pass of an item, computed without widgets.
class TestItemLayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }

    // Widths at 722 pixels: question 706 (20 words a line), choices 612 (17 words a line),
    // explanation 684 (19 words a line). At 400: 384 (11), 290 (8), 362 (10).
    void layout_data()
    {
        QTest::addColumn<ItemContent>("item");
        QTest::addColumn<ItemAreaState>("before");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("panelHeight");
        QTest::addColumn<QList<bool>>("labelVisible");
        QTest::addColumn<QList<int>>("labelTops");
        QTest::addColumn<QList<int>>("labelHeights");
        QTest::addColumn<int>("lastLabel");
        QTest::addColumn<int>("explanationTop");
        QTest::addColumn<int>("explanationHeight");
        QTest::addColumn<int>("contentHeight");

        ItemContent four;
        four.questionText = words(3); // one line: 16 -> panel 32, row 34, first label 74
        four.choiceTexts = Texts { words(2), words(2), words(2), words(2), {}, {} };
        four.explanation = words(5);
        const ItemAreaState fresh;
        const QList<bool> fourShown { true, true, true, true, false, false };
        const QList<int> oneLineTops { 74, 102, 130, 158, 186, 214 };
        const QList<int> oneLine { 13, 13, 13, 13, 13, 13 };
        // Explanation 40 below d; scroll range: box d ends at 158 + 17 = 175, + 17.
        QTest::newRow("four choices, no exhibits")
            << four << fresh << 722 << 32 << fourShown << oneLineTops << oneLine << 3 << 211 << 11
            << 192;

        ItemContent exhibits = four;
        exhibits.hasExhibit1 = exhibits.hasExhibit2 = true;
        QTest::newRow("four choices, both exhibits")
            << exhibits << fresh << 722 << 32 << fourShown << oneLineTops << oneLine << 3 << 211
            << 11 << 192;

        ItemContent second = four;
        second.hasExhibit2 = true;
        QTest::newRow("exhibit 2 only") << second << fresh << 722 << 32 << fourShown << oneLineTops
                                        << oneLine << 3 << 211 << 11 << 192;

        ItemContent two = four;
        two.choiceTexts = Texts { words(2), words(2), {}, {}, {}, {} };
        // Explanation 40 below b (102 + 13 + 40); range from box b: 102 + 17 + 17.
        QTest::newRow("two choices")
            << two << fresh << 722 << 32 << QList<bool> { true, true, false, false, false, false }
            << oneLineTops << oneLine << 1 << 155 << 11 << 136;

        ItemContent onlyA = four;
        onlyA.choiceTexts = Texts { words(2), {}, {}, {}, {}, {} };
        ItemAreaState heldB;
        heldB.labelCaptions[1] = words(20); // two lines left from an earlier item
        heldB.explanationVisible = true;
        // Hidden b still stands at 102 with 26 pixels; c follows it at 143. The explanation goes
        // 40 below where b stands (102 + 26 + 40) and, shown, ends the range at 168 + 11 + 17.
        QTest::newRow("only choice a")
            << onlyA << heldB << 722 << 32
            << QList<bool> { true, false, false, false, false, false }
            << QList<int> { 74, 102, 143, 171, 199, 227 } << QList<int> { 13, 26, 13, 13, 13, 13 }
            << 1 << 168 << 11 << 196;

        ItemContent gap = four;
        gap.choiceTexts = Texts { words(2), words(2), words(2), {}, words(2), {} };
        ItemAreaState heldD;
        heldD.labelCaptions[3] = words(40); // three lines
        heldD.labelCaptions[5] = words(1);
        // Explanation below c (130 + 13 + 40); e after the hidden d (158 + 39 + 15).
        QTest::newRow("d empty between c and e")
            << gap << heldD << 722 << 32 << QList<bool> { true, true, true, false, true, false }
            << QList<int> { 74, 102, 130, 158, 212, 240 } << QList<int> { 13, 13, 13, 39, 13, 13 }
            << 2 << 183 << 11 << 246;

        ItemContent longTexts;
        longTexts.questionText = words(45); // 3 lines: 48 -> panel 64, row 66, first label 106
        longTexts.choiceTexts = Texts { words(40), QString(100, QLatin1Char('x')), words(17),
            words(18), QStringLiteral("   "), words(34) };
        longTexts.multipleResponse = true;
        longTexts.explanation = words(50); // 3 lines of 11
        ItemAreaState shown;
        shown.explanationVisible = true;
        // A blank text is a present choice of one (empty) line; the explanation, shown, ends the
        // range: 285 + 26 + 40 + 33 + 17.
        QTest::newRow("long texts wrap")
            << longTexts << shown << 722 << 64 << QList<bool> { true, true, true, true, true, true }
            << QList<int> { 106, 160, 188, 216, 257, 285 } << QList<int> { 39, 13, 13, 26, 13, 26 }
            << 5 << 351 << 33 << 401;

        ItemContent narrow;
        narrow.questionText = words(12); // 2 lines at 400: 32 -> panel 48, row 50, label 90
        narrow.choiceTexts = Texts { words(9), words(8), {}, {}, {}, {} };
        narrow.explanation = words(21);
        ItemAreaState heldC;
        heldC.labelCaptions[2] = words(17); // 3 lines at 290
        heldC.calcButtonVisible = true;
        // Explanation 40 below b; the range from box b: 131 + 17 + 17.
        QTest::newRow("narrow area")
            << narrow << heldC << 400 << 48
            << QList<bool> { true, true, false, false, false, false }
            << QList<int> { 90, 131, 159, 213, 241, 269 } << QList<int> { 26, 13, 39, 13, 13, 13 }
            << 1 << 184 << 33 << 165;

        ItemContent none;
        none.hasExhibit1 = true;
        ItemAreaState calc;
        calc.calcButtonVisible = true;
        // Nothing but the question (an empty text keeps one line) and the button row: the
        // calculator button ends lowest, at 34 + 29.
        QTest::newRow("no choices, calculator shown")
            << none << calc << 722 << 32 << QList<bool>(6, false) << oneLineTops << oneLine << 1
            << 155 << 11 << 80;
    }
    void layout()
    {
        QFETCH(ItemContent, item);
        QFETCH(ItemAreaState, before);
        QFETCH(int, width);
        QFETCH(int, panelHeight);
        QFETCH(QList<bool>, labelVisible);
        QFETCH(QList<int>, labelTops);
        QFETCH(QList<int>, labelHeights);
        QFETCH(int, lastLabel);
        QFETCH(int, explanationTop);
        QFETCH(int, explanationHeight);
        QFETCH(int, contentHeight);

        const FixedMeasurer measurer;
        const ItemFonts fonts = testFonts();
        const ItemLayout out = layoutItem(item, before, width, fonts, measurer);

        QCOMPARE(out.areaWidth, width);
        QCOMPARE(out.questionPanel, QRect(0, 0, width, panelHeight));
        QCOMPARE(out.questionText.topLeft(), QPoint(8, 8));
        QCOMPARE(out.questionText.width(), width - 16);
        QCOMPARE(out.questionText.height(), panelHeight - 16);
        QCOMPARE(out.separator, QRect(0, panelHeight, width, 1));

        QCOMPARE(out.exhibitRowTop, panelHeight + 2);
        QCOMPARE(out.exhibit1Visible, item.hasExhibit1);
        QCOMPARE(out.exhibit2Visible, item.hasExhibit2);
        QCOMPARE(out.exhibit1, QRect(1, panelHeight + 2, 93, 25));
        QCOMPARE(out.exhibit2, QRect(96, panelHeight + 2, 93, 25));
        QCOMPARE(out.calcButtonVisible, before.calcButtonVisible);
        QCOMPARE(out.calcButton, QRect(width - 38, panelHeight + 2, 37, 29));

        // The first choice always starts 42 pixels below the question panel.
        QCOMPARE(out.labels[0].rect.top() - out.questionPanel.height(), 42);
        for (size_t i = 0; i < 6; ++i) {
            const auto& label = out.labels[i];
            const QString at = QStringLiteral("label %1").arg(i + 1);
            QVERIFY2(label.visible == labelVisible[qsizetype(i)], qPrintable(at));
            QVERIFY2(label.rect.left() == 80, qPrintable(at));
            QVERIFY2(label.rect.top() == labelTops[qsizetype(i)], qPrintable(at));
            QVERIFY2(label.rect.height() == labelHeights[qsizetype(i)], qPrintable(at));
            const QString expectedCaption
                = label.visible ? item.choiceTexts[i] : before.labelCaptions[i];
            QVERIFY2(label.caption == expectedCaption, qPrintable(at));
            // Each label takes the width of its caption wrapped at the area width - 110.
            const QString measured = label.caption.isEmpty() ? QStringLiteral(" ") : label.caption;
            QVERIFY2(
                label.rect.size() == measurer.wrappedSize(measured, width - 110, fonts.answers),
                qPrintable(at));

            QVERIFY2(
                out.radioVisible[i] == (label.visible && !item.multipleResponse), qPrintable(at));
            QVERIFY2(
                out.checkVisible[i] == (label.visible && item.multipleResponse), qPrintable(at));
            const int boxTop = item.multipleResponse ? out.checkTops[i] : out.radioTops[i];
            const int keptTop = item.multipleResponse ? out.radioTops[i] : out.checkTops[i];
            const int previousTop
                = item.multipleResponse ? before.radioTops[i] : before.checkTops[i];
            QVERIFY2(boxTop == label.rect.top(), qPrintable(at));
            QVERIFY2(keptTop == previousTop, qPrintable(at));
            const QRect box = item.multipleResponse ? out.checkRect(int(i)) : out.radioRect(int(i));
            QVERIFY2(box == QRect(40, label.rect.top(), 38, 17), qPrintable(at));
        }

        QCOMPARE(out.lastLabel, lastLabel);
        const QRect& last = out.labels[size_t(lastLabel)].rect;
        QCOMPARE(out.explanation.top(), last.top() + last.height() + 40);
        QCOMPARE(out.explanation.top(), explanationTop);
        QCOMPARE(out.explanation.left(), 8);
        QCOMPARE(out.explanation.height(), explanationHeight);
        QCOMPARE(out.explanation.size(),
            measurer.wrappedSize(item.explanation, width - 38, fonts.explanation));
        QCOMPARE(out.explanationCaption, item.explanation);
        QCOMPARE(out.explanationVisible, before.explanationVisible);

        QCOMPARE(out.contentHeight, contentHeight);
        QCOMPARE(out.contentHeightWith(before.explanationVisible), contentHeight);
    }

    // The answer key shows or hides the explanation after the pass; the range follows it.
    void contentHeightFollowsExplanation()
    {
        ItemContent item;
        item.questionText = words(3);
        item.choiceTexts = Texts { words(2), words(2), {}, {}, {}, {} };
        item.explanation = words(50); // 3 lines of 11 at 722
        const ItemLayout out = layoutItem(item, {}, 722, testFonts(), FixedMeasurer());
        QCOMPARE(out.contentHeightWith(false), 102 + 17 + 17);
        QCOMPARE(out.contentHeightWith(true), 155 + 33 + 17);
        QCOMPARE(out.contentHeight, out.contentHeightWith(false));
    }

    // The same item re-laid out after the window changed size: everything follows the width.
    void resize_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("panelHeight"); // question of 30 words
        QTest::addColumn<int>("labelHeight"); // each choice 20 words
        QTest::addColumn<int>("calcLeft");
        QTest::newRow("design width") << 722 << 16 * 2 + 16 << 26 << 684;
        QTest::newRow("wider") << 1200 << 16 + 16 << 13 << 1162;
        QTest::newRow("narrower") << 400 << 16 * 3 + 16 << 39 << 362;
    }
    void resize()
    {
        QFETCH(int, width);
        QFETCH(int, panelHeight);
        QFETCH(int, labelHeight);
        QFETCH(int, calcLeft);
        ItemContent item;
        item.questionText = words(30);
        item.choiceTexts
            = Texts { words(20), words(20), words(20), words(20), words(20), words(20) };
        item.explanation = words(3);
        const ItemLayout out = layoutItem(item, {}, width, testFonts(), FixedMeasurer());
        QCOMPARE(out.questionPanel.height(), panelHeight);
        QCOMPARE(out.calcButton.left(), calcLeft);
        int top = panelHeight + 42;
        for (const auto& label : out.labels) {
            QCOMPARE(label.rect.top(), top);
            QCOMPARE(label.rect.height(), labelHeight);
            QVERIFY(label.rect.width() <= width - 110);
            top += labelHeight + 15;
        }
        QCOMPARE(out.lastLabel, 5);
        QCOMPARE(out.explanation.top(), top - 15 + 40);
        // The range ends 17 below label f or below its box, whichever is lower.
        const int lastTop = top - 15 - labelHeight;
        QCOMPARE(out.contentHeight, std::max(lastTop + labelHeight, lastTop + 17) + 17);
    }

    // A width too small for the fixed gaps still gives a layout, never a negative wrap width.
    void tinyArea()
    {
        ItemContent item;
        item.questionText = words(2);
        item.choiceTexts = Texts { words(2), {}, {}, {}, {}, {} };
        const ItemLayout out = layoutItem(item, {}, 60, testFonts(), FixedMeasurer());
        QCOMPARE(out.questionPanel.height(), 2 * 16 + 16); // one word a line
        QCOMPARE(out.labels[0].rect.height(), 2 * 13);
        QVERIFY(out.questionText.width() >= 0);
    }

    // The screen measurer measures what a word-wrapped plain text label shows.
    void fontMetricsMeasurerMatchesLabel_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::newRow("short") << QStringLiteral("Which port does DNS use?") << 612;
        QTest::newRow("wrapping")
            << QStringLiteral("A server answers queries for a zone it holds. ").repeated(12) << 300;
        QTest::newRow("long word") << QString(120, QLatin1Char('m')) << 200;
        QTest::newRow("line breaks") << QStringLiteral("first\nsecond\n\nfourth") << 612;
        QTest::newRow("tab") << QStringLiteral("a\tb") << 612;
    }
    void fontMetricsMeasurerMatchesLabel()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        const QFont font = pixelFont(13);
        const QSize size = FontMetricsMeasurer().wrappedSize(text, width, font);
        QLabel label;
        label.setFont(font);
        label.setWordWrap(true);
        label.setMargin(0);
        label.setIndent(0);
        label.setText(text);
        label.setTextFormat(Qt::PlainText);
        QCOMPARE(size.height(), label.heightForWidth(width));
        QVERIFY(size.width() > 0);
        if (!text.contains(QLatin1Char('m')))
            QVERIFY(size.width() <= width);
        // Narrower never gives fewer lines.
        QVERIFY(FontMetricsMeasurer().wrappedSize(text, width / 2, font).height() >= size.height());
    }

    // An empty text is laid out as one line in the item area.
    void emptyTextsKeepOneLine()
    {
        const FontMetricsMeasurer measurer;
        ItemFonts fonts = testFonts();
        const ItemLayout out = layoutItem({}, {}, 722, fonts, measurer);
        const auto oneLine = [&measurer](const QFont& font) {
            return measurer.wrappedSize(QStringLiteral("x"), 600, font).height();
        };
        QVERIFY(oneLine(fonts.question) > 0);
        QCOMPARE(out.questionPanel.height(), oneLine(fonts.question) + 16);
        for (const auto& label : out.labels) {
            QVERIFY(!label.visible);
            QCOMPARE(label.rect.height(), oneLine(fonts.answers));
        }
        QCOMPARE(out.explanation.height(), oneLine(fonts.explanation));
    }
};

QTEST_MAIN(TestItemLayout)
#include "tst_itemlayout.moc"
