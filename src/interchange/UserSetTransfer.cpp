/*
 * Copies question items between an open Table and lists of Item. readUserSet walks every record
 * from first to last with the table's controls disabled, cleans the texts, drops empty choices and
 * returns to the bookmarked record. appendToUserSet writes the items inside one transaction with
 * the table's signals blocked, and rolls back when progress cancels or a write throws. Afterwards
 * it moves to the first new record, else back to the bookmark, else to the first record. Both
 * functions first run storePendingChange, so they refuse to run while a new record is being
 * inserted.
 */
#include "UserSetTransfer.h"

#include "store/AppError.h"
#include "store/SectionNames.h"
#include "store/Table.h"

#include <QSignalBlocker>

namespace Interchange {

namespace {
    // ChoiceField and KeyField pair up by index: the text of choice k is in Q(k+1), and whether it
    // is correct is in A(k+1).
    const QString ChoiceField[6] = { QStringLiteral("Q1"), QStringLiteral("Q2"),
        QStringLiteral("Q3"), QStringLiteral("Q4"), QStringLiteral("Q5"), QStringLiteral("Q6") };
    const QString KeyField[6] = { QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3"),
        QStringLiteral("A4"), QStringLiteral("A5"), QStringLiteral("A6") };

    // An open insert throws instead of being posted, because the walk or the append would move
    // away from the unsaved new record; an open edit is posted so that the move does not lose it.
    void storePendingChange(Table& table)
    {
        if (table.state() == Table::Insert)
            throw AppError(QStringLiteral("Save or cancel the new item first."));
        if (table.state() == Table::Edit)
            table.post();
    }
} // namespace

QList<Item> readUserSet(Table& table)
{
    storePendingChange(table);
    QList<Item> items;
    // When the bookmark is empty, the table is left where the loop ended.
    const Table::Bookmark mark = table.bookmark();
    // The catch below enables the controls again before it rethrows, so an error while reading
    // does not leave them disabled.
    table.disableControls();
    try {
        for (table.first(); !table.eof(); table.next()) {
            Item item;
            item.question = cleanText(table.asString(QStringLiteral("Q_TEXT")));
            item.explanation = cleanText(table.asString(QStringLiteral("Q_EXPL")));
            item.multiple = table.asBoolean(QStringLiteral("Q_TYPE"));
            const qint64 section = table.asInteger(QStringLiteral("Q_SECT"));
            // A section outside 1..SectionNames::Count, such as 0 or Count + 1, reads as 0.
            item.section = section >= 1 && section <= SectionNames::Count ? int(section) : 0;
            // A choice without text does not exist for the user, and is not written.
            for (int k = 0; k < 6; ++k) {
                const QString choice = cleanText(table.asString(ChoiceField[k]));
                if (choice.isEmpty())
                    continue;
                // choices and correct grow together, so a skipped choice shifts the later ones up:
                // Q1 "x", Q2 empty, Q3 "y" gives choices ["x", "y"] and correct [A1, A3].
                item.choices << choice;
                item.correct << table.asBoolean(KeyField[k]);
            }
            items << item;
        }
        if (mark)
            table.gotoBookmark(mark);
    } catch (...) {
        table.enableControls();
        throw;
    }
    table.enableControls();
    return items;
}

AppendOutcome appendToUserSet(Table& table, const QList<Item>& items, int defaultSection,
    const std::function<bool(int written)>& progress)
{
    AppendOutcome outcome;
    if (items.isEmpty())
        return outcome;
    storePendingChange(table);
    const Table::Bookmark mark = table.bookmark();
    std::exception_ptr failure;
    {
        // The blocker's scope ends before findKey below, so only the final move is signalled.
        const QSignalBlocker quiet(&table);
        table.beginTransaction();
        try {
            for (const Item& item : items) {
                table.append();
                table.setValue(QStringLiteral("Q_TEXT"), item.question);
                table.setValue(QStringLiteral("Q_EXPL"), item.explanation);
                table.setValue(QStringLiteral("Q_TYPE"), item.multiple);
                // A section outside 1..SectionNames::Count, including 0, is written as
                // defaultSection.
                const bool named = item.section >= 1 && item.section <= SectionNames::Count;
                table.setValue(
                    QStringLiteral("Q_SECT"), qint64(named ? item.section : defaultSection));
                // Choices past the item's last one stay empty, as the sampler leaves them.
                for (int k = 0; k < 6 && k < item.choices.size(); ++k) {
                    table.setValue(ChoiceField[k], item.choices[k]);
                    // When correct is shorter than choices, the extra choices are stored as not
                    // correct.
                    table.setValue(KeyField[k], k < item.correct.size() && item.correct[k]);
                }
                table.post();
                // Q_ID is read after post, from the record just posted, and only for the first
                // item.
                if (!outcome.firstId)
                    outcome.firstId = table.asInteger(QStringLiteral("Q_ID"));
                ++outcome.written;
                if (progress && !progress(outcome.written)) {
                    // A cancel resets written and firstId to 0 and rolls everything back; the
                    // commit below is skipped.
                    outcome = AppendOutcome { 0, 0, true };
                    table.rollback();
                    break;
                }
            }
            if (!outcome.cancelled)
                table.commit();
        } catch (...) {
            // The exception is kept and rethrown only after the table has been positioned below. A
            // half-filled insert is cancelled before the rollback.
            failure = std::current_exception();
            outcome = AppendOutcome();
            if (table.state() == Table::Insert)
                table.cancel();
            try {
                table.rollback();
            } catch (const AppError&) {
                // The engine may have ended the transaction itself; the first error is told.
            }
        }
    }
    // Now that the table speaks again: the first new item, or where the table was.
    const bool onNewItem = outcome.firstId && table.findKey(outcome.firstId);
    // The bookmark is used only when no new item can be found, and the first record only when
    // neither can be found.
    if (!onNewItem && !(mark && table.findKey(mark)))
        table.first();
    if (failure)
        std::rethrow_exception(failure);
    return outcome;
}

} // namespace Interchange
