// The test window: printing the item on display and every item of the exam.
#include "exam/TestUnit.h"

#include "grading/ItemPrinting.h"
#include "store/Table.h"

#include <QAction>
#include <QLabel>
#include <exception>

namespace {

const QString ProductName = QStringLiteral("Korvane 4.0");

// Reads the table from its first record to its last without the display following, then puts it
// back on the record it was on and lets the display follow again (one redraw), also when reading
// fails.
std::vector<PrintedItem> readWithoutDisplay(Table& table)
{
    table.disableControls();
    const Table::Bookmark shown = table.bookmark();
    std::vector<PrintedItem> items;
    std::exception_ptr failure;
    try {
        items = AllItemsReport::readItems(table);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        table.gotoBookmark(shown);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    table.freeBookmark(shown);
    table.enableControls();
    if (failure)
        std::rethrow_exception(failure);
    return items;
}

} // namespace

void TTestForm::connectPrinting()
{
    ItemReport = std::make_unique<SingleItemReport>();
    ppReport1 = std::make_unique<AllItemsReport>();
    connect(Print1, &QAction::triggered, this, &TTestForm::Print1Click);
    connect(Print2, &QAction::triggered, this, &TTestForm::Print2Click);
}

void TTestForm::Print1Click()
{
    if (SessionMode == NoExam || !dtCurrentSet->isOpen() || dtCurrentSet->recNo() == 0)
        return;
    SingleItemReport& page = *ItemReport;
    const int itemNumber = dtCurrentSet->recNo();
    page.ppMemo1->text = QText->text();
    page.ppLabel4->text = ProductName + QStringLiteral(", ") + ExamTitle;
    page.ppLabel1->text = QStringLiteral("Item Number: ") + QString::number(itemNumber);
    std::array<QString, 6> choices;
    for (int n = 0; n < 6; ++n)
        choices[size_t(n)] = dtCurrentSet->asString(QStringLiteral("Q%1").arg(n + 1));
    page.ppMemo2->text = ItemChoiceLines(choices, dtCurrentSet->asString(QStringLiteral("Q_EXPL")));
    page.ppLabel5->text = ProductName;
    page.print(this,
        ReportPrinting::safeFileName(QStringLiteral("%1 - Item %2").arg(ExamTitle).arg(itemNumber))
            + QStringLiteral(".pdf"));
}

void TTestForm::Print2Click()
{
    if (SessionMode == NoExam || !dtCurrentSet->isOpen())
        return;
    AllItemsReport& report = *ppReport1;
    report.ppLabel8->text = ProductName + QStringLiteral(", ") + ExamTitle;
    report.ppLabel9->text = QStringLiteral("All Items in ") + ExamTitle;
    // The printer is chosen first: a cancelled dialog leaves the exam set and the display alone.
    if (!report.askPrinter(this,
            ReportPrinting::safeFileName(QStringLiteral("All Items in ") + ExamTitle)
                + QStringLiteral(".pdf")))
        return;
    // The clock runs on while the dialog is open; the exam may have ended meanwhile.
    if (SessionMode == NoExam || !dtCurrentSet->isOpen())
        return;
    // One quick pass over the records, after which the exam set is back on the item shown; the
    // pages are then painted from what was read, with the window responding meanwhile.
    report.setItems(readWithoutDisplay(*dtCurrentSet));
    report.printAccepted(this);
    report.setItems({});
}
