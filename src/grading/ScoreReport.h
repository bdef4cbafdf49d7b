#pragma once

#include "toolkit/BandReport.h"
#include "toolkit/BarChart.h"

#include <QString>
#include <functional>
#include <memory>

class QPagedPaintDevice;
class QPrinter;
class QWidget;

// A bar chart placed on the printed report: the bars grading writes and the look of the paper
// copy, painted with the same code as the charts on screen.
struct ReportChart {
    BarChartModel model;

    void clear() { model.bars.clear(); }
    void addBar(const QString& label, double value, const QColor& color)
    {
        model.bars.append({ label, value, color });
    }
};

// The printed score report: one Letter page with the result title, a copy of the total chart,
// the score line and a copy of the section chart. Grading writes its contents; the score window
// prints it.
class ScoreReport {
public:
    ScoreReport();
    ~ScoreReport();
    ScoreReport(const ScoreReport&) = delete;
    ScoreReport& operator=(const ScoreReport&) = delete;

    // Contents written at grading.
    ReportChart ppTeeChart1; // copy of the total chart (its series: "Your score", "Required score")
    ReportChart ppTeeChart2; // copy of the section chart
    ReportLabel* ppLabel1 = nullptr; // the result title, header
    ReportLabel* ppLabel4 = nullptr; // the score line, header
    ReportLabel* ppLabel2 = nullptr; // the product name, footer

    // The fixed elements, for anyone who needs to look at them.
    ReportShape* ppShape2 = nullptr; // logo box
    ReportLabel* ppLabel7 = nullptr; // " Vantrel "
    ReportLine* ppLine1 = nullptr;
    ReportSystemVariable* ppSystemVariable1 = nullptr; // date of printing
    ReportLabel* ppLabel5 = nullptr; // "Examination Score Report"
    ReportShape* ppShape1 = nullptr; // frame of the total chart
    ReportCustom* ppTeeChart1Element = nullptr;
    ReportLabel* ppLabel3 = nullptr; // " Sections "
    ReportLine* ppLine2 = nullptr;
    ReportCustom* ppTeeChart2Element = nullptr;
    ReportLine* ppLine3 = nullptr;
    ReportLabel* ppLabel6 = nullptr; // the maker's notice

    BandReport& report() { return m_report; }
    const BandReport& report() const { return m_report; }

    // Paints the report on a printer or PDF writer (Letter, 6.35 mm margins, one page); returns
    // the number of pages painted. Throws AppError when the device cannot be painted on.
    int render(QPagedPaintDevice* device);

    // Prints through the print dialog on the report's printer (kept for the whole run, so the
    // user's choice of printer and copies stays). Cancelling prints nothing. A failure is shown
    // in the error box. Returns true when a page was sent.
    bool print(QWidget* parent = nullptr);
    // What follows an accepted print dialog: the page set to Letter with 6.35 mm margins again
    // (the dialog puts the printer's own paper in its place), the page painted, a failure shown
    // in the error box. Returns true when a page was sent.
    bool printAccepted(QPrinter& printer);
    QPrinter& printer();

    static QString makerNotice();
    // The file offered when no printer exists: "Score Report.pdf" in the user's documents.
    static QString defaultPdfPath();

private:
    void build();

    BandReport m_report;
    std::unique_ptr<QPrinter> m_printer;
};
