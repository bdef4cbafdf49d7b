#include "ItemLayout.h"

#include <QFontMetrics>
#include <algorithm>

QSize FontMetricsMeasurer::wrappedSize(const QString& text, int width, const QFont& font) const
{
    const QFontMetrics metrics(font);
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextExpandTabs;
    return metrics.boundingRect(QRect(0, 0, std::max(width, 1), 1 << 24), flags, text).size();
}

int ItemLayout::contentHeightWith(bool explanationShown) const
{
    int bottom = separator.bottom() + 1;
    if (exhibit1Visible)
        bottom = std::max(bottom, exhibit1.bottom() + 1);
    if (exhibit2Visible)
        bottom = std::max(bottom, exhibit2.bottom() + 1);
    if (calcButtonVisible)
        bottom = std::max(bottom, calcButton.bottom() + 1);
    for (size_t i = 0; i < labels.size(); ++i) {
        if (labels[i].visible)
            bottom = std::max(bottom, labels[i].rect.top() + labels[i].rect.height());
        if (radioVisible[i])
            bottom = std::max(bottom, radioTops[i] + BoxHeight);
        if (checkVisible[i])
            bottom = std::max(bottom, checkTops[i] + BoxHeight);
    }
    if (explanationShown)
        bottom = std::max(bottom, explanation.top() + explanation.height());
    return bottom + BottomMargin;
}

namespace {

// A label sized to its text keeps one line when the text is empty.
QSize measureCaption(
    const TextMeasurer& measurer, const QString& text, int width, const QFont& font)
{
    return measurer.wrappedSize(
        text.isEmpty() ? QStringLiteral(" ") : text, std::max(width, 1), font);
}

} // namespace

ItemLayout layoutItem(const ItemContent& item, const ItemAreaState& before, int areaWidth,
    const ItemFonts& fonts, const TextMeasurer& measurer)
{
    using L = ItemLayout;
    ItemLayout out;
    out.areaWidth = areaWidth;

    // Question: the panel grows with the wrapped text, plus its border above and below.
    const int textWidth = areaWidth - 2 * L::PanelBorder;
    const QSize question = measureCaption(measurer, item.questionText, textWidth, fonts.question);
    const int panelHeight = question.height() + 2 * L::PanelBorder;
    out.questionPanel = QRect(0, 0, areaWidth, panelHeight);
    out.questionText
        = QRect(L::PanelBorder, L::PanelBorder, std::max(textWidth, 0), question.height());
    out.separator = QRect(0, panelHeight, areaWidth, 1);

    // Choice labels and boxes: a present choice shows its text; an absent one hides its label,
    // which keeps the caption it had.
    for (size_t i = 0; i < 6; ++i) {
        const bool present = item.choiceTexts[i].size() > 0;
        out.labels[i].visible = present;
        out.labels[i].caption = present ? item.choiceTexts[i] : before.labelCaptions[i];
        out.radioVisible[i] = present && !item.multipleResponse;
        out.checkVisible[i] = present && item.multipleResponse;
    }

    // Exhibit row: placed whether or not any of its buttons shows, so the first choice always
    // starts at the same distance below the question.
    out.exhibit1Visible = item.hasExhibit1;
    out.exhibit2Visible = item.hasExhibit2;
    out.exhibitRowTop = panelHeight + 2;
    out.exhibit1
        = QRect(L::Exhibit1Left, out.exhibitRowTop, L::ExhibitButtonWidth, L::ExhibitButtonHeight);
    out.exhibit2
        = QRect(L::Exhibit2Left, out.exhibitRowTop, L::ExhibitButtonWidth, L::ExhibitButtonHeight);
    out.calcButtonVisible = before.calcButtonVisible;
    out.calcButton = QRect(areaWidth - L::CalcButtonRightGap, out.exhibitRowTop, L::CalcButtonWidth,
        L::CalcButtonHeight);

    // The chain of labels runs through hidden ones too, with the height of their captions.
    const int labelWidth = areaWidth - L::LabelLeft - L::LabelRightGap;
    int top = out.exhibitRowTop + L::ExhibitButtonHeight + L::LabelSpacing;
    for (auto& label : out.labels) {
        const QSize size = measureCaption(measurer, label.caption, labelWidth, fonts.answers);
        label.rect = QRect(QPoint(L::LabelLeft, top), size);
        top += size.height() + L::LabelSpacing;
    }

    // Boxes line up with their labels; the kind not in use keeps its places.
    out.radioTops = before.radioTops;
    out.checkTops = before.checkTops;
    auto& tops = item.multipleResponse ? out.checkTops : out.radioTops;
    for (size_t i = 0; i < 6; ++i)
        tops[i] = out.labels[i].rect.top();

    // Explanation, below the last label of the first run of present choices from c on.
    size_t last = 5;
    for (size_t i = 2; i < 6; ++i) {
        if (!out.labels[i].visible) {
            last = i - 1;
            break;
        }
    }
    out.lastLabel = int(last);
    const QRect& anchor = out.labels[last].rect;
    out.explanationCaption = item.explanation;
    const int explanationWidth = areaWidth - L::ExplanationLeft - L::ExplanationRightGap;
    const QSize explanation
        = measureCaption(measurer, item.explanation, explanationWidth, fonts.explanation);
    out.explanation
        = QRect(QPoint(L::ExplanationLeft, anchor.top() + anchor.height() + L::ExplanationSpacing),
            explanation);
    out.explanationVisible = before.explanationVisible;

    out.contentHeight = out.contentHeightWith(out.explanationVisible);
    return out;
}
