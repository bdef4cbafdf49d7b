#pragma once

#include <QDialog>
#include <memory>

class BarChart;
class OutlinedLabel;
class Panel;
class QLabel;
class QPushButton;
class QScrollArea;
class ScoreReport;

// The score window: the total and section results of a graded exam, its printed report, and the
// two ways on from there (View Answers, Exit Exam).
class TScoreForm : public QDialog {
    Q_OBJECT
public:
    explicit TScoreForm(QWidget* parent = nullptr);
    ~TScoreForm() override;

    Panel* Panel1;
    OutlinedLabel* fcLabel1; // "Examination Score Report"
    Panel* Panel4;
    BarChart* TotalChart; // its one series: "Your score", "Required score"
    Panel* Panel2;
    QLabel* TotalLabel; // the score line
    QScrollArea* ScrollBox1;
    BarChart* Chart1; // the section results, section 1 on top
    Panel* Panel14;
    QPushButton* BitBtn1; // "&View Answers"
    QPushButton* BitBtn2; // "&Print Report"
    QPushButton* BitBtn3; // "E&xit Exam"

    // The printed score report, filled together with the charts above.
    std::unique_ptr<ScoreReport> ppReport1;

    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();

    // Result codes of the two ways out.
    enum { ViewAnswersResult = QDialog::Accepted, ExitExamResult = 2 };

public Q_SLOTS:
    // The window has no close box: Escape and the window manager's close do nothing.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
};
