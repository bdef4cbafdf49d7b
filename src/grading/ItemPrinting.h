#pragma once

#include "toolkit/BandReport.h"

#include <QString>
#include <array>
#include <memory>
#include <vector>

class QPagedPaintDevice;
class QPrinter;
class QWidget;
class Table;

// The choice lines and the explanation of the single-item page, one text with line breaks: each
// choice as its letter, a full stop, two blanks and its text (c to f only when not empty), the
// empty lines between them, and the explanation last (also when empty).
QString ItemChoiceLines(const std::array<QString, 6>& choices, const QString& explanation);

// The single-item page: the question, the choices with their letters and the explanation of the
// item on display, filled by the test window before printing. Letter paper.
class SingleItemReport {
public:
    SingleItemReport();
    ~SingleItemReport();
    SingleItemReport(const SingleItemReport&) = delete;
    SingleItemReport& operator=(const SingleItemReport&) = delete;

    // Filled by the test window.
    ReportMemo* ppMemo1 = nullptr; // the question, title band
    ReportLabel* ppLabel4 = nullptr; // "Korvane 4.0, " + the exam's title
    ReportLabel* ppLabel1 = nullptr; // "Item Number: " + the item's place in the exam
    ReportMemo* ppMemo2 = nullptr; // the choices and the explanation, header band
    ReportLabel* ppLabel5 = nullptr; // "Korvane 4.0", footer

    // The fixed elements.
    ReportShape* ppShape1 = nullptr; // logo box
    ReportLabel* ppLabel2 = nullptr; // " Vantrel "
    ReportLine* ppLine1 = nullptr;
    ReportLine* ppLine2 = nullptr;
    ReportLine* ppLine4 = nullptr;
    ReportLabel* ppLabel3 = nullptr; // the maker's notice

    BandReport& report() { return m_report; }
    int render(QPagedPaintDevice* device) { return m_report.print(device); }

    // Through the print dialog on this page's printer (kept for the run), a file offered under
    // `pdfFileName` when printing to a file. True when the page was sent.
    bool print(QWidget* parent, const QString& pdfFileName);
    QPrinter& printer();

private:
    void build();

    BandReport m_report;
    std::unique_ptr<QPrinter> m_printer;
};

// One item as the all-items report prints it, read from a record of the exam set.
struct PrintedItem {
    qint64 number = 0; // Q_OR_NUMBER
    QString question; // Q_TEXT
    std::array<QString, 6> choices; // Q1 .. Q6
    std::array<bool, 6> correct {}; // A1 .. A6
    QString explanation; // Q_EXPL
};

// The all-items report: a block for every item of the exam set with the correct choices ticked
// and the explanation, the empty choices c to f left out. Letter paper, as many pages as needed.
class AllItemsReport {
public:
    AllItemsReport();
    ~AllItemsReport();
    AllItemsReport(const AllItemsReport&) = delete;
    AllItemsReport& operator=(const AllItemsReport&) = delete;

    // Every record of the table from the first to the last, in record order. Moves the table.
    static std::vector<PrintedItem> readItems(Table& table);
    void setItems(std::vector<PrintedItem> items);
    const std::vector<PrintedItem>& items() const { return m_items; }
    // The item whose block is being laid out.
    const PrintedItem& currentItem() const;

    // Title band, filled by the test window.
    ReportLabel* ppLabel8 = nullptr; // "Korvane 4.0, " + the exam's title
    ReportLabel* ppLabel9 = nullptr; // "All Items in " + the exam's title
    ReportShape* ppShape2 = nullptr;
    ReportLabel* ppLabel7 = nullptr;
    ReportLine* ppLine6 = nullptr;

    // Detail band.
    ReportLabel* ppDBText1 = nullptr; // "Item ID: # "
    ReportLine* ppLine5 = nullptr;
    ReportMemo* ppDBMemo1 = nullptr; // the question
    std::array<ReportRegion*, 6> regions {}; // ppRegion2 .. ppRegion7, choices a .. f
    std::array<ReportCheckBox*, 6> ppCB {}; // ppCB1 .. ppCB6
    std::array<ReportLabel*, 6> ppL {}; // ppL1 .. ppL6, "a." .. "f."
    std::array<ReportMemo*, 6> ppDBT {}; // ppDBT1 .. ppDBT6, the choice texts
    ReportMemo* ppDBMemo8 = nullptr; // the explanation

    // Footer band.
    ReportLine* ppLine3 = nullptr;
    ReportLabel* ppLabel6 = nullptr; // the maker's notice
    ReportSystemVariable* ppSystemVariable1 = nullptr; // "Page: #"

    // Before the region of choice c, d, e or f is printed: hidden when the choice is empty.
    void ppRegion4Print();
    void ppRegion5Print();
    void ppRegion6Print();
    void ppRegion7Print();

    BandReport& report() { return m_report; }
    int render(QPagedPaintDevice* device) { return m_report.print(device); }

    // The print dialog on this report's printer; true when accepted.
    bool askPrinter(QWidget* parent, const QString& pdfFileName);
    // Prints the items set on the accepted printer; true when pages were sent.
    bool printAccepted(QWidget* parent);
    QPrinter& printer();

private:
    void build();
    void hideEmptyChoice(int choice); // 3 .. 6

    BandReport m_report;
    std::vector<PrintedItem> m_items;
    int m_row = 0;
    std::unique_ptr<QPrinter> m_printer;
};

// The file a printout offers when printed to a file: the name given, in the folder the user last
// printed this printer's files to.
void offerPdfFile(QPrinter& printer, const QString& fileName);
