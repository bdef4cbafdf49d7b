// The test window: showing an item, answering, marking and moving between items.
#include "exam/TestUnit.h"

#include "app/Forms.h"
#include "exam/ItemLayout.h"
#include "exam/PictUnit1.h"
#include "exam/PictUnit2.h"
#include "exam/RunBtn.h"
#include "review/NoteUnit.h"
#include "store/Table.h"
#include "toolkit/OutlinedLabel.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

namespace {

const QColor clWhite(0xFF, 0xFF, 0xFF);
const QColor clAqua(0x00, 0xFF, 0xFF);
const QColor clBlue(0x00, 0x00, 0xFF);
const QColor clRed(0xFF, 0x00, 0x00);

// True while the program sets the choice boxes and the mark box from the stored answer: what the
// boxes report then is the stored answer coming back, not an answer to store.
bool g_settingBoxes = false;

// Holds g_settingBoxes for one scope.
class SettingBoxes {
public:
    SettingBoxes()
        : m_old(g_settingBoxes)
    {
        g_settingBoxes = true;
    }
    ~SettingBoxes() { g_settingBoxes = m_old; }
    SettingBoxes(const SettingBoxes&) = delete;
    SettingBoxes& operator=(const SettingBoxes&) = delete;

private:
    bool m_old;
};

void setBackground(QLabel* label, const QColor& color)
{
    QPalette pal = label->palette();
    if (pal.color(QPalette::Window) == color)
        return;
    pal.setColor(QPalette::Window, color);
    label->setPalette(pal);
}

QString field(int i, const char* prefix)
{
    return QString::fromLatin1(prefix) + QString::number(i);
}

// The record number of the current item, or 0 when there is none.
int position(const TTestForm* f)
{
    return f->dtCurrentSet->isOpen() ? f->dtCurrentSet->recNo() : 0;
}

// The stored answer of the current item, or none when the exam set and the states disagree.
ItemState* currentState(const TTestForm* f)
{
    const int n = position(f);
    if (n < 1 || n > itemStates().size())
        return nullptr;
    return &itemStates()[n - 1];
}

bool keyFlag(const TTestForm* f, int i)
{
    return f->dtCurrentSet->asBoolean(field(i, "A"));
}

// Reports a left click released over a choice label, the way a button reports its click.
class LabelClick : public QObject {
public:
    LabelClick(TTestForm* form, QLabel* label, int index)
        : QObject(label)
        , m_form(form)
        , m_label(label)
        , m_index(index)
    {
        label->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_label && event->type() == QEvent::MouseButtonRelease) {
            const auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() == Qt::LeftButton && m_label->rect().contains(e->position().toPoint()))
                m_form->ALabelClick(m_index);
        }
        return false;
    }

private:
    TTestForm* m_form;
    QLabel* m_label;
    int m_index;
};

// Height of the scrolled content: the lowest visible control plus the bottom margin.
int contentHeight(const TTestForm* f)
{
    int bottom = 0;
    for (QObject* child : f->ItemArea->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w && !w->isHidden() && !w->isWindow())
            bottom = std::max(bottom, w->geometry().top() + w->height());
    }
    return bottom + ItemLayout::BottomMargin;
}

// Width of the area's visible part for content of a given height: the full width, less the
// vertical scroll bar when the content is taller than the area.
int clientWidthFor(const TTestForm* f, int height)
{
    const QSize full = f->ScrollBox1->maximumViewportSize();
    const bool bar = height > full.height();
    return full.width() - (bar ? f->ScrollBox1->verticalScrollBar()->sizeHint().width() : 0);
}

// Gives the scrolled content its height and the width that the viewport will have, so that
// nothing hides under the scroll bar and nothing scrolls sideways. (The scroll area shows or
// hides its bar only later, from the event loop, so its viewport cannot be asked now.)
void fitArea(TTestForm* f, int height)
{
    f->ItemArea->resize(clientWidthFor(f, height), height);
}

// A label sized to its text keeps one line when the text is empty.
QSize measureCaption(
    const TextMeasurer& measurer, const QString& text, int width, const QFont& font)
{
    return measurer.wrappedSize(
        text.isEmpty() ? QStringLiteral(" ") : text, std::max(width, 1), font);
}

// The question panel spans the visible width of the area. When a scroll bar takes part of that
// width, the question wraps narrower and everything below moves by the change in its height.
void fitQuestion(ItemLayout& layout, int clientWidth, const QString& question,
    const ItemFonts& fonts, const TextMeasurer& measurer, bool multipleResponse)
{
    using L = ItemLayout;
    const int textWidth = std::max(clientWidth - 2 * L::PanelBorder, 0);
    const QSize size = measureCaption(measurer, question, textWidth, fonts.question);
    const int dy = size.height() - layout.questionText.height();
    layout.questionText.setSize(QSize(textWidth, size.height()));
    layout.questionPanel.setSize(QSize(clientWidth, size.height() + 2 * L::PanelBorder));
    layout.separator = QRect(0, layout.questionPanel.height(), clientWidth, 1);
    layout.exhibitRowTop += dy;
    layout.exhibit1.translate(0, dy);
    layout.exhibit2.translate(0, dy);
    layout.calcButton.translate(0, dy);
    for (size_t i = 0; i < 6; ++i) {
        layout.labels[i].rect.translate(0, dy);
        (multipleResponse ? layout.checkTops : layout.radioTops)[i] += dy;
    }
    layout.explanation.translate(0, dy);
    layout.contentHeight = layout.contentHeightWith(layout.explanationVisible);
}

ItemContent readItem(const Table* t)
{
    ItemContent item;
    item.questionText = t->asString(QStringLiteral("Q_TEXT"));
    for (int i = 0; i < 6; ++i)
        item.choiceTexts[size_t(i)] = t->asString(field(i + 1, "Q"));
    item.multipleResponse = t->asBoolean(QStringLiteral("Q_TYPE"));
    item.hasExhibit1 = !t->asString(QStringLiteral("PICT1")).isEmpty();
    item.hasExhibit2 = !t->asString(QStringLiteral("PICT2")).isEmpty();
    item.explanation = t->asString(QStringLiteral("Q_EXPL"));
    return item;
}

// Lays the current item out in the area's controls and sizes the scrolled content. The boxes'
// checked states, the scroll position and the answer key are not touched.
void applyLayout(TTestForm* f)
{
    const std::array<QLabel*, 6>& labels = f->ALabels;
    const ItemContent item = readItem(f->dtCurrentSet);

    ItemAreaState before;
    for (size_t i = 0; i < 6; ++i) {
        before.labelCaptions[i] = labels[i]->text();
        before.radioTops[i] = f->RadioButtons[i]->y();
        before.checkTops[i] = f->CheckBoxes[i]->y();
    }
    before.calcButtonVisible = !f->CalcButton->isHidden();
    before.explanationVisible = !f->ExpText->isHidden();
    const ItemFonts fonts { f->QText->font(), labels[0]->font(), f->ExpText->font() };
    const FontMetricsMeasurer measurer;

    const int areaWidth = f->ScrollBox1->width();
    ItemLayout layout = layoutItem(item, before, areaWidth, fonts, measurer);
    const int clientWidth = clientWidthFor(f, layout.contentHeight);
    if (clientWidth != layout.questionPanel.width())
        fitQuestion(layout, clientWidth, item.questionText, fonts, measurer, item.multipleResponse);

    f->QText->setText(item.questionText);
    f->QPanel->setGeometry(layout.questionPanel);
    f->QText->setGeometry(layout.questionText);
    f->Shape1->setGeometry(layout.separator);

    for (size_t i = 0; i < 6; ++i) {
        const ChoiceLabelLayout& l = layout.labels[i];
        if (l.visible) {
            labels[i]->setText(l.caption);
            // The box carries the keyboard focus and the accelerator; screen readers read the
            // choice's letter and text from it.
            const QString name = QString(QChar(u'a' + int(i))) + QStringLiteral(". ") + l.caption;
            f->RadioButtons[i]->setAccessibleName(name);
            f->CheckBoxes[i]->setAccessibleName(name);
        }
        labels[i]->setGeometry(l.rect);
        labels[i]->setVisible(l.visible);
        f->RadioButtons[i]->setGeometry(layout.radioRect(int(i)));
        f->RadioButtons[i]->setVisible(layout.radioVisible[i]);
        f->CheckBoxes[i]->setGeometry(layout.checkRect(int(i)));
        f->CheckBoxes[i]->setVisible(layout.checkVisible[i]);
    }

    f->ExhBtnA->setGeometry(layout.exhibit1);
    f->ExhBtnA->setVisible(layout.exhibit1Visible);
    f->ExhBtnB->setGeometry(layout.exhibit2);
    f->ExhBtnB->setVisible(layout.exhibit2Visible);
    // Kept at its distance from the visible right edge, clear of the scroll bar.
    f->CalcButton->setGeometry(clientWidth - ItemLayout::CalcButtonRightGap, layout.exhibitRowTop,
        ItemLayout::CalcButtonWidth, ItemLayout::CalcButtonHeight);

    f->ExpText->setText(layout.explanationCaption);
    f->ExpText->setGeometry(layout.explanation);

    fitArea(f, layout.contentHeight);
}

// After the explanation was shown or hidden: the scroll range follows it, and if that brings or
// removes the scroll bar, the question is wrapped again for the new width.
void refitArea(TTestForm* f)
{
    const int height = contentHeight(f);
    if (clientWidthFor(f, height) != f->QPanel->width())
        applyLayout(f);
    else
        fitArea(f, height);
}

// What the answer key paints (the correct choices on aqua) in words, on the choices' boxes.
void describeKey(TTestForm* f)
{
    for (size_t i = 0; i < 6; ++i) {
        const bool correct = f->ALabels[i]->palette().color(QPalette::Window) == clAqua;
        const QString description = correct ? QStringLiteral("correct answer") : QString();
        if (f->RadioButtons[i]->accessibleDescription() != description) {
            f->RadioButtons[i]->setAccessibleDescription(description);
            f->CheckBoxes[i]->setAccessibleDescription(description);
        }
    }
}

} // namespace

void TTestForm::connectItemControls()
{
    connect(dtCurrentSet, &Table::dataChanged, this, &TTestForm::dsCurrentSetDataChange);
    const std::array<QLabel*, 6>& labels = ALabels;
    for (int i = 0; i < 6; ++i) {
        new LabelClick(this, labels[size_t(i)], i + 1);
        // Both report every change of their checked state, by the user or by the program.
        connect(
            CheckBoxes[size_t(i)], &QCheckBox::toggled, this, [this, i] { CheckBoxClick(i + 1); });
        connect(RadioButtons[size_t(i)], &QRadioButton::toggled, this, [this](bool checked) {
            // A radio button reports only becoming checked, after the others were unchecked.
            if (checked)
                RadioButton1Click();
        });
    }
    connect(MarkBox, &QCheckBox::toggled, this, &TTestForm::MarkBoxClick);
    connect(PrevButton, &QPushButton::clicked, this, &TTestForm::PrevButtonClick);
    connect(NextButton, &QPushButton::clicked, this, &TTestForm::NextButtonClick);
    connect(LearnButton, &QPushButton::clicked, this, &TTestForm::LearnButtonClick);
    connect(ExhBtnA, &QPushButton::clicked, this, &TTestForm::ExhBtnAClick);
    connect(ExhBtnB, &QPushButton::clicked, this, &TTestForm::ExhBtnBClick);
}

void TTestForm::dsCurrentSetDataChange(const QString& field)
{
    Q_UNUSED(field)
    // Nothing shows while an exam set is assembled, and a note being saved must not move the
    // item under the note window.
    if (SessionMode == NoExam || !dtCurrentSet->isOpen())
        return;
    if (forms().NoteForm && forms().NoteForm->isVisible())
        return;
    const int pos = dtCurrentSet->recNo();
    PrevButton->setEnabled(pos != FirstItemNo);
    NextButton->setEnabled(pos != ItemCount);
    Label1->setText(QStringLiteral("Item %1 of %2").arg(pos).arg(ItemCount));
    Label2->setText(QStringLiteral("Item ID: ")
        + QString::number(dtCurrentSet->asInteger(QStringLiteral("Q_OR_NUMBER"))));
    ShowItem();
    ShowAnswerKey();
}

void TTestForm::ShowItem()
{
    if (!dtCurrentSet->isOpen())
        return;
    // Hiding the area would take the keyboard focus away from a choice box; give it back after.
    QWidget* focus = QApplication::focusWidget();
    if (focus && !ItemArea->isAncestorOf(focus))
        focus = nullptr;

    ItemArea->hide();
    ScrollBox1->verticalScrollBar()->setValue(0);
    applyLayout(this);

    // The stored answer, set into the boxes; whatever they report meanwhile stores nothing.
    {
        const SettingBoxes settingBoxes;
        const ItemState* stored = currentState(this);
        const ItemState state = stored ? *stored : ItemState();
        if (!dtCurrentSet->asBoolean(QStringLiteral("Q_TYPE"))) {
            // An exclusive group cannot uncheck its last checked button.
            RadioGroup->setExclusive(false);
            for (size_t i = 0; i < 6; ++i)
                RadioButtons[i]->setChecked(state.Chosen[i]);
            RadioGroup->setExclusive(true);
        } else {
            for (size_t i = 0; i < 6; ++i)
                CheckBoxes[i]->setChecked(state.Chosen[i]);
        }
        MarkBox->setChecked(state.Marked);
    }

    ItemArea->show();
    ScrollBox1->verticalScrollBar()->setValue(0);
    // A choice that the new item lacks hands the focus to the item's first choice.
    if (focus && !(focus->isVisible() && focus->isEnabled())) {
        focus = nullptr;
        for (size_t i = 0; i < 6 && !focus; ++i) {
            for (QAbstractButton* box : { static_cast<QAbstractButton*>(RadioButtons[i]),
                     static_cast<QAbstractButton*>(CheckBoxes[i]) }) {
                if (box->isVisible() && box->isEnabled())
                    focus = box;
            }
        }
    }
    if (focus)
        focus->setFocus(Qt::OtherFocusReason);
}

void TTestForm::ShowAnswerKey()
{
    const std::array<QLabel*, 6>& labels = ALabels;
    const bool hasRecord = position(this) > 0;
    if (SessionMode == AnswersShown) {
        ExpText->show();
        for (int i = 0; i < 6; ++i)
            setBackground(labels[size_t(i)], hasRecord && keyFlag(this, i + 1) ? clAqua : clWhite);
    } else if (SessionMode == ExamRunning) {
        ExpText->hide();
        for (QLabel* label : labels)
            setBackground(label, clWhite);
    }
    const ItemState* state = currentState(this);
    if (state && state->Correct) {
        CorrectLabel->setText(QStringLiteral("Correct"));
        CorrectLabel->setTextColor(clBlue);
    } else {
        CorrectLabel->setText(QStringLiteral("Incorrect"));
        CorrectLabel->setTextColor(clRed);
    }
    describeKey(this);
    if (dtCurrentSet->isOpen())
        refitArea(this);
}

void TTestForm::ALabelClick(int i)
{
    if (i < 1 || i > 6)
        return;
    QRadioButton* radio = RadioButtons[size_t(i - 1)];
    if (!radio->isHidden()) {
        // Checking a checked radio button reports nothing, so nothing is stored or recomputed.
        radio->setChecked(true);
        return;
    }
    QCheckBox* box = CheckBoxes[size_t(i - 1)];
    box->setChecked(!box->isChecked());
}

void TTestForm::CheckBoxClick(int i)
{
    if (g_settingBoxes || i < 1 || i > 6)
        return;
    ItemState* state = currentState(this);
    if (!state)
        return;
    QCheckBox* box = CheckBoxes[size_t(i - 1)];
    if (SessionMode == ExamRunning) {
        state->Chosen[size_t(i - 1)] = box->isChecked();
        UpdateCorrect();
    } else if (SessionMode == AnswersShown) {
        // The answers are graded: the box goes back to what was stored.
        box->setChecked(state->Chosen[size_t(i - 1)]);
    }
}

void TTestForm::RadioButton1Click()
{
    if (g_settingBoxes)
        return;
    StoreRadioAnswer();
}

void TTestForm::StoreRadioAnswer()
{
    ItemState* state = currentState(this);
    if (!state)
        return;
    if (SessionMode == ExamRunning) {
        for (size_t i = 0; i < 6; ++i)
            state->Chosen[i] = RadioButtons[i]->isChecked();
        UpdateCorrect();
    } else if (SessionMode == AnswersShown) {
        // Put the stored answer back; the group must let go of the clicked button for that.
        const std::array<bool, 6> chosen = state->Chosen;
        const bool exclusive = RadioGroup->exclusive();
        RadioGroup->setExclusive(false);
        for (size_t i = 0; i < 6; ++i)
            RadioButtons[i]->setChecked(chosen[i]);
        RadioGroup->setExclusive(exclusive);
    }
}

void TTestForm::UpdateCorrect()
{
    ItemState* state = currentState(this);
    if (!state)
        return;
    bool correct = true;
    for (int i = 1; i <= 6 && correct; ++i)
        correct = keyFlag(this, i) == state->Chosen[size_t(i - 1)];
    state->Correct = correct ? 1 : 0;
}

void TTestForm::MarkBoxClick()
{
    if (g_settingBoxes)
        return;
    if (ItemState* state = currentState(this))
        state->Marked = MarkBox->isChecked();
}

void TTestForm::PrevButtonClick()
{
    dtCurrentSet->prior();
}

void TTestForm::NextButtonClick()
{
    dtCurrentSet->next();
}

void TTestForm::LearnButtonClick()
{
    if (!dtCurrentSet->isOpen())
        return;
    ExpText->show();
    const std::array<QLabel*, 6>& labels = ALabels;
    const bool hasRecord = position(this) > 0;
    for (int i = 0; i < 6; ++i)
        setBackground(labels[size_t(i)], hasRecord && keyFlag(this, i + 1) ? clAqua : clWhite);
    describeKey(this);
    refitArea(this);
}

void TTestForm::ExhBtnAClick()
{
    forms().Pict1Form->showPicture(dtCurrentSet->asString(QStringLiteral("PICT1")));
}

void TTestForm::ExhBtnBClick()
{
    forms().Pict2Form->showPicture(dtCurrentSet->asString(QStringLiteral("PICT2")));
}
