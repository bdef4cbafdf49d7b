#pragma once

#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>
#include <array>

// Measures a text as a word-wrapping label shows it: the size of the text wrapped at a width.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // Size of `text` laid out in `font`, broken at word boundaries to fit `width` pixels. The
    // height is that of all lines; the width is that of the widest line (a single word wider
    // than `width` makes it wider).
    virtual QSize wrappedSize(const QString& text, int width, const QFont& font) const = 0;
};

// The measurer of the screen: QFontMetrics with word wrap and expanded tabs, the way a plain
// text QLabel with word wrap measures itself. Needs a QGuiApplication.
class FontMetricsMeasurer : public TextMeasurer {
public:
    QSize wrappedSize(const QString& text, int width, const QFont& font) const override;
};

// The item being shown, as read from the current record of the exam set.
struct ItemContent {
    QString questionText; // Q_TEXT
    std::array<QString, 6> choiceTexts; // Q1 .. Q6; a choice is present when its text is not empty
    bool multipleResponse = false; // Q_TYPE: check boxes when true, radio buttons otherwise
    bool hasExhibit1 = false; // PICT1 not empty
    bool hasExhibit2 = false; // PICT2 not empty
    QString explanation; // Q_EXPL
};

// What the item area holds before the pass and the pass does not decide itself.
struct ItemAreaState {
    // Captions of ALabel1 .. ALabel6. A hidden label keeps its caption, and still takes the
    // height of that caption in the chain of labels. Empty before the first item.
    std::array<QString, 6> labelCaptions;
    // Tops of RadioButton1 .. 6 and CheckBox1 .. 6: the kind the item does not use keeps its tops.
    std::array<int, 6> radioTops {};
    std::array<int, 6> checkTops {};
    bool calcButtonVisible = false; // CalcButton: set by the settings, not by the item
    bool explanationVisible = false; // ExpText: set by the answer key, not by the pass
};

// The three display fonts of the item area.
struct ItemFonts {
    QFont question; // QText
    QFont answers; // the choice labels (and everything else in the area)
    QFont explanation; // ExpText
};

// One choice label ALabel1 .. ALabel6 after the pass.
struct ChoiceLabelLayout {
    bool visible = false;
    QString caption;
    QRect rect; // the wrapped caption's size at its place; hidden labels are placed too
};

// Where everything in the item area goes. Coordinates are relative to the top left corner of the
// scrolled content (the area scrolled to the top). QPanel sits at 0,0, so QText's rect is the
// same in QPanel's coordinates and in the area's.
struct ItemLayout {
    // Fixed sizes of the controls of the item area.
    static constexpr int PanelBorder = 8; // QPanel's border width
    static constexpr int ExhibitButtonHeight = 25;
    static constexpr int ExhibitButtonWidth = 93;
    static constexpr int Exhibit1Left = 1;
    static constexpr int Exhibit2Left = 96;
    static constexpr int CalcButtonWidth = 37;
    static constexpr int CalcButtonHeight = 29;
    static constexpr int CalcButtonRightGap = 38; // left = area width - 38
    static constexpr int LabelLeft = 80;
    static constexpr int LabelRightGap = 30;
    static constexpr int LabelSpacing = 15;
    static constexpr int BoxLeft = 40;
    static constexpr int BoxWidth = 38;
    static constexpr int BoxHeight = 17;
    static constexpr int ExplanationLeft = 8;
    static constexpr int ExplanationRightGap = 30;
    static constexpr int ExplanationSpacing = 40;
    static constexpr int BottomMargin = 17; // Bevel2, aligned to the bottom

    int areaWidth = 0;
    QRect questionPanel; // QPanel: full width, text height + 16
    QRect questionText; // QText: inside QPanel's border, wrapped question in the question font
    QRect separator; // Shape1: the 1-pixel line directly below QPanel
    int exhibitRowTop = 0; // QPanel's height + 2, placed whether or not a button shows
    bool exhibit1Visible = false;
    bool exhibit2Visible = false;
    QRect exhibit1; // ExhBtnA
    QRect exhibit2; // ExhBtnB
    bool calcButtonVisible = false; // as given
    QRect calcButton; // CalcButton
    std::array<ChoiceLabelLayout, 6> labels;
    std::array<bool, 6> radioVisible {};
    std::array<bool, 6> checkVisible {};
    // Tops of the boxes: the kind the item uses takes its labels' tops, the other keeps its own.
    std::array<int, 6> radioTops {};
    std::array<int, 6> checkTops {};
    int lastLabel = 0; // index 0 .. 5 of the label the explanation is placed under
    QString explanationCaption;
    QRect explanation; // ExpText: placed in every pass, shown by the answer key
    bool explanationVisible = false; // as given
    // Height of the scrolled content: bottom of the lowest visible control + 17.
    int contentHeight = 0;

    // Rectangle of RadioButton i or CheckBox i (i = 0 .. 5), at the tops above.
    QRect radioRect(int i) const { return { BoxLeft, radioTops[size_t(i)], BoxWidth, BoxHeight }; }
    QRect checkRect(int i) const { return { BoxLeft, checkTops[size_t(i)], BoxWidth, BoxHeight }; }
    // The content height for another state of the explanation (the answer key shows or hides it
    // after the pass; the scroll range follows).
    int contentHeightWith(bool explanationShown) const;
};

// The layout pass of an item (ShowItem without the widgets): the question panel, the choice
// labels and boxes, the exhibit row and the explanation, for an item area `areaWidth` pixels wide
// (the full width of the area, scroll bar included).
//
// An empty caption is measured as a single blank, so an empty label is one line high: a label
// sized to its text never collapses to nothing (this applies to a hidden label that never held
// a choice, to an empty question and to an empty explanation).
ItemLayout layoutItem(const ItemContent& item, const ItemAreaState& before, int areaWidth,
    const ItemFonts& fonts, const TextMeasurer& measurer);
