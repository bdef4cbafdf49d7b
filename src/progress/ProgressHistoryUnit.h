#pragma once

#include "progress/Attempt.h"
#include "progress/ProgressStats.h"
#include "toolkit/BandReport.h"
#include "toolkit/BarChart.h"

#include <QDialog>
#include <memory>
#include <vector>

class OutlinedLabel;
class Panel;
class QLabel;
class QPagedPaintDevice;
class QPrinter;
class QPushButton;
class QTreeWidget;

// The charts of the progress window and of its printed page, oldest attempt on the left.
QStringList attemptCategories(const std::vector<Attempt>& attempts, const ProgressSummary& summary);
// The total score of each attempt (unrounded) against the passing score.
LineChartModel scoreChartModel(
    const std::vector<Attempt>& attempts, const ProgressSummary& summary);
// Each section's share of correct answers in each attempt, one line per section; the legend
// gives each section's share over all attempts.
LineChartModel sectionChartModel(
    const std::vector<Attempt>& attempts, const ProgressSummary& summary);

// The printed progress page: the summary, both charts, the weakest sections and every section's
// share, then one row per attempt, newest first, on as many Letter pages as needed.
class ProgressReport {
public:
    ProgressReport();
    ~ProgressReport();
    ProgressReport(const ProgressReport&) = delete;
    ProgressReport& operator=(const ProgressReport&) = delete;

    void setHistory(const std::vector<Attempt>& attempts, const ProgressSummary& summary);

    LineChartModel scoreChart;
    LineChartModel sectionChart;
    ReportLabel* SummaryLabel = nullptr;
    ReportMemo* WeakMemo = nullptr;
    std::array<ReportMemo*, 2> ShareMemos {}; // sections 1 to 3 and 4 to 6

    BandReport& report() { return m_report; }
    int render(QPagedPaintDevice* device) { return m_report.print(device); }
    // Through the print dialog on this page's printer (kept for the run); "Print to File (PDF)"
    // is among the printers. True when pages were sent.
    bool print(QWidget* parent);
    QPrinter& printer();

private:
    void build();
    const Attempt& rowAttempt() const;

    BandReport m_report;
    std::vector<Attempt> m_attempts;
    std::vector<int> m_rows; // newest first
    int m_row = 0;
    std::unique_ptr<QPrinter> m_printer;
};

// The progress window: the kept attempts newest first, the total score over the attempts against
// the passing score, each section's share of correct answers with the weakest sections named,
// and deleting, exporting and printing the history. Made by the test window on first use and
// shown modally.
class ProgressHistoryForm : public QDialog {
    Q_OBJECT
public:
    explicit ProgressHistoryForm(QWidget* parent = nullptr);
    ~ProgressHistoryForm() override;

    // The owner's progress window, made on first use.
    static ProgressHistoryForm* of(QWidget* owner);
    // Reads the history and shows the window modally. A damaged attempts table is offered to be
    // set aside (kept under another name) for a new history; any other failure goes on to the
    // error box.
    static void showHistory(QWidget* owner);

    Panel* Panel1;
    OutlinedLabel* fcLabel1;
    QLabel* SummaryLabel;
    QTreeWidget* AttemptList; // Date, Exam, Score, Grade, Time used; newest first
    LineChart* ScoreChart;
    LineChart* SectionChart;
    QLabel* WeakLabel;
    Panel* ButtonPanel;
    QPushButton* DeleteBtn; // "&Delete Attempt..."
    QPushButton* DeleteAllBtn; // "Delete &History..."
    QPushButton* ExportBtn; // "&Export..."
    QPushButton* PrintBtn; // "&Print..."
    QPushButton* CloseBtn; // "&Close"
    std::unique_ptr<ProgressReport> Report;

    // Reads the attempts table again and fills the window. Throws AppError.
    void reload();
    const std::vector<Attempt>& attempts() const { return m_attempts; }
    const ProgressSummary& summary() const { return m_summary; }
    // The attempt of the selected row; nullptr when none is selected.
    const Attempt* selectedAttempt() const;

    void DeleteBtnClick();
    void DeleteAllBtnClick();
    void ExportBtnClick();
    void PrintBtnClick();
    // Writes the history to the chosen file and its items file beside it, and says where.
    void exportTo(const QString& path);

private:
    void fill();
    void updateButtons();

    std::vector<Attempt> m_attempts;
    ProgressSummary m_summary;
};
