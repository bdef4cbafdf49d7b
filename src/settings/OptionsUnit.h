#pragma once

#include "settings/Settings.h"

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QGroupBox>
#include <QString>

#include <array>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QToolButton;
class Panel;
class SpinEdit;

namespace Options {

// The platform's font and file dialogs as the options dialog runs them. The options dialog uses
// the real ones unless a test gives it scripted ones.
class PlatformDialogs {
public:
    virtual ~PlatformDialogs() = default;
    // Runs the font dialog on a font and its colour. True when the user confirmed; font and
    // color then hold the choice (face, size, style, underline, strike-out and colour).
    virtual bool chooseFont(QFont& font, QColor& color, QWidget* parent) = 0;
    // Runs the file dialog for a program, starting near the given path. The full path of the
    // chosen file, or an empty text when the user chose none.
    virtual QString chooseProgram(const QString& current, QWidget* parent) = 0;

    // The system's dialogs.
    static PlatformDialogs& system();
};

// A group of radio buttons of which at most one is chosen, like a design's radio group: its
// choice is an index, and clicked() comes whenever the choice changes, by the user or by the
// program.
class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(const QString& caption, const QStringList& choices, QWidget* parent = nullptr);
    // The chosen index, or -1 while none is chosen.
    int itemIndex() const;
    void setItemIndex(int index);
    int count() const;
    QString choiceText(int index) const;

Q_SIGNALS:
    void clicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QButtonGroup* m_buttons;
};

// A control's font as the test window shows it: the font and the colour of its text.
QFont liveFont(const QWidget* control);
QColor liveColor(const QWidget* control);
// Gives a control a font and text colour; its children without a font of their own follow.
void setLiveFont(QWidget* control, const QFont& font, const QColor& color);
// The setting that describes a control's font as it is now, for the store. A colour that still
// shows as the earlier setting's keeps that setting's value (a system colour stays one).
FontSetting liveFontSetting(const QWidget* control, const FontSetting& before);

} // namespace Options

// The options dialog: the test window's display fonts, its Learn Now and calculator buttons, the
// exam timer, the default exam time and the calculator program. Fonts change at once; the rest
// is applied when the user confirms with OK.
class TOptionsForm : public QDialog {
    Q_OBJECT
public:
    explicit TOptionsForm(QWidget* parent = nullptr);

    // The fonts the dialog edits, in place: the question, answers and explanation controls of
    // the test window. Set at every opening.
    void setFontControls(QWidget* question, QWidget* answers, QWidget* explanation);
    QWidget* fontControl(int index) const;

    // The font and file dialogs; nullptr gives back the system's. Not owned.
    void setPlatformDialogs(Options::PlatformDialogs* dialogs);

    // Working values.
    bool PendingLearn = false;
    bool PendingTimer = false;
    bool PendingCalc = false;
    int PendingTime = 0;
    QString PendingPath;

    // Controls.
    QWidget* ClientArea; // inside the border
    QGroupBox* GroupBox1;
    QListWidget* ListBox1;
    QLabel* Panel1; // the example
    QPushButton* BitBtn3; // "Change Font"
    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    QWidget* TabSheet3;
    Options::RadioGroup* LearnBtnGroup;
    Options::RadioGroup* CalcBtnGroup;
    Options::RadioGroup* TimerGroup;
    QLabel* Label1; // "Calculator path:"
    QLineEdit* Edit1;
    QToolButton* SpeedButton1; // browse
    QLabel* Label2; // "Deafault Time (min):"
    SpinEdit* SpinEdit1;
    Panel* Panel2; // the bottom strip
    QPushButton* BitBtn1; // OK

    // Handlers.
    void FormActivate();
    void ListBox1Click();
    void BitBtn3Click();
    void LearnBtnGroupClick();
    void CalcBtnGroupClick();
    void TimerGroupClick();
    void SpeedButton1Click();
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    Options::PlatformDialogs& dialogs() const;

    std::array<QWidget*, 3> m_fontControls {};
    Options::PlatformDialogs* m_dialogs = nullptr;
};
