// The test window: grading the exam and showing the score window.
#include "exam/TestUnit.h"

#include "app/Forms.h"
#include "exam/ExamClock.h"
#include "grading/Grading.h"
#include "grading/ScoreReport.h"
#include "grading/ScoreUnit.h"
#include "toolkit/BarChart.h"
#include "toolkit/OutlinedLabel.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

namespace {
const QColor YourScoreColor(0, 128, 0);
const QColor RequiredScoreColor(0, 0, 255);
const QColor SectionColor(255, 0, 0);
} // namespace

void TTestForm::GradeExam()
{
    TScoreForm* score = forms().ScoreForm;
    if (SessionMode == ExamRunning) {
        // No tick may come while the result is built.
        TimeLabel->hide();
        Timer1->setEnabled(false);

        const TotalResult total = ComputeTotalScore(itemStates());
        const QString title = ResultTitle(ExamineeName, ExamTitle);
        const QString line = ScoreLine(total);
        // The bar has the unrounded length; the score line shows the rounded number.
        const double yourScore = static_cast<double>(total.Score);
        ScoreReport& report = *score->ppReport1;

        score->TotalChart->clear();
        score->TotalChart->addBar(QStringLiteral("Your score"), yourScore, YourScoreColor);
        score->TotalChart->addBar(
            QStringLiteral("Required score"), PassingScore, RequiredScoreColor);
        score->TotalChart->setTitle(title);
        report.ppTeeChart1.clear();
        report.ppTeeChart1.addBar(QStringLiteral("Your score"), yourScore, YourScoreColor);
        report.ppTeeChart1.addBar(
            QStringLiteral("Required score"), PassingScore, RequiredScoreColor);
        report.ppLabel1->text = title;
        report.ppLabel2->text = QStringLiteral("Korvane 4.0");
        score->TotalLabel->setText(line);
        report.ppLabel4->text = line;

        // The first bar is drawn lowest, so section 6 goes first and section 1 ends on top.
        const std::array<SectionResult, 6> sections = ComputeSectionResults(itemStates());
        score->Chart1->clear();
        report.ppTeeChart2.clear();
        for (int section = 6; section >= 1; --section) {
            const SectionResult& row = sections[size_t(section - 1)];
            const QString label = SectionLabel(section, row);
            score->Chart1->addBar(label, row.Percent, SectionColor);
            report.ppTeeChart2.addBar(label, row.Percent, SectionColor);
        }

        ScrollBox1->hide();
        GradeButton->setText(QStringLiteral("Score Report"));
        // Into the progress history; a table that cannot take it does not stop grading.
        KeepAttempt(total);
    }
    score->exec();
}
