#pragma once

#include "exam/ExamState.h"
#include "settings/Settings.h"

#include <QDateTime>
#include <QMainWindow>
#include <array>
#include <memory>

class QAction;
class QButtonGroup;
class QCheckBox;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QScrollArea;
class OutlinedLabel;
class Panel;
class ShadeButton;
class Table;
class TddgRunButton;
class ExamClock;
class SingleItemReport;
class AllItemsReport;
struct TotalResult;


// The test window: the exam session. It owns the question tables, the state of the exam being
// taken, the answer state of every item and the controls of the window.
class TTestForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TTestForm(QWidget* parent = nullptr);
    ~TTestForm() override;

    // Exam state.
    qint32 SessionMode = NoExam;
    QString ExamTitle;
    QString ExamineeName;
    qint32 ItemCount = 0;
    qint32 FirstItemNo = 0;
    double TimeLimit = 0; // days
    double ElapsedTime = 0; // days
    QString WindowsDir;
    ::Settings Settings;
    // The store LoadSettings reads; empty for the user's own store (tests point it elsewhere).
    static void setSettingsFile(const QString& path);
    static QString settingsFile();

    // Tables.
    Table* dtQSet;
    Table* dtCurrentSet;
    Table* dtUserSet;

    // Header strip.
    Panel* Panel1;
    OutlinedLabel* fcLabel1;
    OutlinedLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    OutlinedLabel* TimeLabel;
    QCheckBox* MarkBox;
    OutlinedLabel* CorrectLabel;
    QLabel* ReviewLabel;

    // Button bar.
    Panel* Panel2;
    QPushButton* PrevButton;
    QPushButton* NextButton;
    QPushButton* LearnButton;
    QPushButton* Button1;
    QPushButton* NoteButton;
    QPushButton* GradeButton;
    QPushButton* Button3;

    // Client panel: the item area and the welcome panel.
    QFrame* Panel3;
    QScrollArea* ScrollBox1;
    QWidget* ItemArea; // the scrolled content of ScrollBox1
    QFrame* QPanel;
    QLabel* QText;
    QFrame* Shape1;
    QPushButton* ExhBtnA;
    QPushButton* ExhBtnB;
    TddgRunButton* CalcButton;
    std::array<QRadioButton*, 6> RadioButtons {};
    QButtonGroup* RadioGroup;
    std::array<QCheckBox*, 6> CheckBoxes {};
    std::array<QLabel*, 6> ALabels {};
    QLabel* ExpText;
    ExamClock* Timer1; // the exam clock

    Panel* Panel4;
    OutlinedLabel* fcLabel3;
    Panel* Panel5;
    OutlinedLabel* Panel5Caption;
    std::array<ShadeButton*, 7> fcShapeBtns {};
    ShadeButton* AllQBtn;
    ShadeButton* RandomBtn;
    ShadeButton* UserBtn;

    // Menus and actions.
    QMenu* File1;
    QAction* Options1;
    QAction* Print2; // "Print all items in this exam"
    QAction* Print1; // "&Print this item"
    QAction* Exit1;
    QMenu* N21; // the Exams menu
    std::array<QAction*, 7> Actions {}; // practice exams A..G
    QAction* AllQAct;
    QAction* RandAct;
    QAction* UserAct;
    QAction* ProgressAct; // "My &Progress..."
    QAction* WeakAct; // "&Weak Areas Exam..."
    QMenu* Help1;
    QAction* About1;

    // Looks and state (TestUnit.cpp).
    void ExamControls();
    void ReviewControls();
    void InitItemStates();
    void LayoutWelcomeButtons();
    void About1Click();
    // Opens the options dialog and writes the store on OK (TestUnitOptions.cpp).
    void Preferences1Click();
    void FormResize();
    // Applies the three display fonts of Settings to the question, the answers area and the
    // explanation.
    void ApplyFonts();

    // Exam choices and the start of an exam (TestUnitExams.cpp).
    void Action1Execute();
    void Action2Execute();
    void Action3Execute();
    void Action4Execute();
    void Action5Execute();
    void Action6Execute();
    void Action7Execute();
    void AllQActExecute();
    void RandActExecute();
    void UserActExecute();
    void PrepareStartDialog(bool countEnabled);
    void StartBankExam();
    void StartUserExam();

    // Showing an item, answering, marking and moving (TestUnitItems.cpp).
    void dsCurrentSetDataChange(const QString& field);
    void ShowItem();
    void ShowAnswerKey();
    void ALabelClick(int i); // i = 1..6
    void CheckBoxClick(int i); // i = 1..6
    void RadioButton1Click();
    void StoreRadioAnswer();
    void UpdateCorrect();
    void MarkBoxClick();
    void PrevButtonClick();
    void NextButtonClick();
    void LearnButtonClick();
    void ExhBtnAClick();
    void ExhBtnBClick();

    // The clock and every way an exam ends (TestUnitEnding.cpp).
    void StartExamClock();
    void Timer1Timer();
    void AskTimeExpired();
    void GradeButtonClick();
    void GradeExam();
    void Button3Click();
    // Returns the window to its welcome look and closes the tables.
    void CloseCurrentExam();
    bool FormCloseQuery();
    void FormClose();
    void Exit1Click();

    // The items review and the user's notes (TestUnitReview.cpp).
    void Button1Click();
    void FillProgressList();
    void FillResultList();
    void NoteButtonClick();
    // Printing the item on display and all items (TestUnitPrinting.cpp).
    std::unique_ptr<SingleItemReport> ItemReport;
    std::unique_ptr<AllItemsReport> ppReport1;
    void Print1Click();
    void Print2Click();

    // The progress history: kept at grading, shown by "My Progress" (TestUnitProgress.cpp); the
    // exam of one's weak areas (TestUnitExams.cpp).
    QDateTime ExamStarted; // when the current exam's items were set up
    void KeepAttempt(const TotalResult& total);
    void ProgressActExecute();
    void WeakActExecute();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void LoadSettings();
    // Each concern connects its own controls.
    void connectExamChoices();
    void connectItemControls();
    void connectEndings();
    void connectReviewAndNotes();
    void connectPrinting();
    void buildHeader();
    void buildButtonBar();
    void buildItemArea();
    void buildWelcomePanel();
    void buildMenus();
    void showWelcomeLook();
};

// Everything about the items' answers, for the windows that read it.
ItemStates& itemStates();
