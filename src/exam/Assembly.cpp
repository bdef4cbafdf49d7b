#include "Assembly.h"

#include "store/AppError.h"
#include "store/Table.h"
#include "store/TableDir.h"
#include "store/TableSession.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace {

enum class SourceKind { Bank, UserSet };

const QString fExamN = QStringLiteral("Q_EXAM_N");
const QString fSect = QStringLiteral("Q_SECT");
const QString fText = QStringLiteral("Q_TEXT");
const QString fExpl = QStringLiteral("Q_EXPL");
const QString fType = QStringLiteral("Q_TYPE");
const QString fSim = QStringLiteral("Q_SIM");
const QString fPict1 = QStringLiteral("PICT1");
const QString fPict2 = QStringLiteral("PICT2");
const QString fOrNumber = QStringLiteral("Q_OR_NUMBER");
const QString fMemo = QStringLiteral("U_MEMO");
const std::array<QString, 6> fChoice = { QStringLiteral("Q1"), QStringLiteral("Q2"),
    QStringLiteral("Q3"), QStringLiteral("Q4"), QStringLiteral("Q5"), QStringLiteral("Q6") };
const std::array<QString, 6> fKey = { QStringLiteral("A1"), QStringLiteral("A2"),
    QStringLiteral("A3"), QStringLiteral("A4"), QStringLiteral("A5"), QStringLiteral("A6") };

// The values of one source record, read as the types they are copied as (no value reads as 0,
// empty text or false).
struct SourceRecord {
    qint64 qid = 0;
    qint64 examN = 0;
    qint64 sect = 0;
    QString text;
    QString expl;
    bool type = false;
    std::array<QString, 6> choices;
    std::array<bool, 6> keys {};
    QString sim;
    QString pict1;
    QString pict2;
    QString memo;
};

SourceRecord readRecord(const Table& t, qint64 qid)
{
    SourceRecord r;
    r.qid = qid;
    r.examN = t.asInteger(fExamN);
    r.sect = t.asInteger(fSect);
    r.text = t.asString(fText);
    r.expl = t.asString(fExpl);
    r.type = t.asBoolean(fType);
    for (int i = 0; i < 6; ++i) {
        r.choices[size_t(i)] = t.asString(fChoice[size_t(i)]);
        r.keys[size_t(i)] = t.asBoolean(fKey[size_t(i)]);
    }
    r.sim = t.asString(fSim);
    r.pict1 = t.asString(fPict1);
    r.pict2 = t.asString(fPict2);
    r.memo = t.asString(fMemo);
    return r;
}

void writeRecord(Table& ces, const SourceRecord& r, SourceKind kind)
{
    if (kind == SourceKind::Bank)
        ces.setValue(fExamN, r.examN);
    ces.setValue(fSect, r.sect);
    ces.setValue(fText, r.text);
    ces.setValue(fExpl, r.expl);
    ces.setValue(fType, r.type);
    for (int i = 0; i < 6; ++i)
        ces.setValue(fChoice[size_t(i)], r.choices[size_t(i)]);
    if (kind == SourceKind::Bank)
        ces.setValue(fSim, r.sim);
    for (int i = 0; i < 6; ++i)
        ces.setValue(fKey[size_t(i)], r.keys[size_t(i)]);
    if (kind == SourceKind::Bank) {
        ces.setValue(fPict1, r.pict1);
        ces.setValue(fPict2, r.pict2);
    }
    ces.setValue(fOrNumber, r.qid);
    ces.setValue(fMemo, r.memo);
}

// Ends the progress display however the assembly ends.
class ProgressScope {
public:
    explicit ProgressScope(AssemblyProgress* progress)
        : m_progress(progress)
    {
        if (m_progress)
            m_progress->begin();
    }
    ~ProgressScope()
    {
        if (m_progress)
            m_progress->end();
    }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;
    void setMaximum(int maximum)
    {
        if (m_progress)
            m_progress->setMaximum(maximum);
    }
    void setPosition(int position)
    {
        if (m_progress)
            m_progress->setPosition(position);
    }

private:
    AssemblyProgress* m_progress;
};

// Holds a table's change notifications for as long as it lives; the release sends one.
class HeldNotifications {
public:
    explicit HeldNotifications(Table& table)
        : m_table(table)
    {
        m_table.disableControls();
    }
    ~HeldNotifications()
    {
        try {
            m_table.enableControls();
        } catch (...) {
            // A failure of a receiver must not hide the assembly's own outcome.
        }
    }
    HeldNotifications(const HeldNotifications&) = delete;
    HeldNotifications& operator=(const HeldNotifications&) = delete;

private:
    Table& m_table;
};

// The current exam set is only scratch space: when its file is damaged it is set aside (never
// deleted, the user may want to look at it) and made anew, and when it is missing it is made, so
// that a bad file never locks the user out of every exam.
void openScratch(Table& ces)
{
    try {
        ces.open();
        return;
    } catch (const AppError& e) {
        const QString path = QDir(TableDir::path()).absoluteFilePath(ces.tableName());
        const bool missing = !QFileInfo::exists(path);
        if (e.kind() != AppError::Kind::Damaged && !missing)
            throw;
        if (!missing)
            TableDir::setAside(path);
        const QStringList& passwords = TableSession::instance().passwords();
        if (passwords.isEmpty())
            throw;
        Table::createFile(path, passwords.first());
    }
    ces.open();
}

// Empties the current exam set for the new exam; it is kept in exclusive use from now on.
void emptyCurrentSet(Table& ces)
{
    if (!ces.exclusive()) {
        ces.close();
        ces.setExclusive(true);
    }
    openScratch(ces);
    // Its records are copies of the bank's and the user set's: the freed space need not be
    // overwritten, which would cost more than the copying for a large exam.
    ces.emptyTable(Table::FreedSpace::Keep);
}

// Without K every gathered record is taken.
// With `only` (sorted), just the visible records with those Q_IDs are gathered.
AssemblyResult assemble(Table& source, Table& ces, std::optional<int> K, SourceKind kind,
    const AssemblyTools& tools, const std::vector<qint64>* only = nullptr)
{
    ProgressScope progress(tools.progress);

    // Gather the visible records: their record numbers (the bank, whose Q_ID equals the record
    // number) or their Q_IDs (the user set). A bookmark is the record's Q_ID, so nothing is read
    // from the file in this pass.
    QList<qint64> A;
    A.reserve(source.recordCount());
    std::vector<qint64> visibleIds;
    visibleIds.reserve(size_t(source.recordCount()));
    source.first();
    while (!source.eof()) {
        const qint64 qid = source.bookmark();
        if (only && !std::binary_search(only->begin(), only->end(), qid)) {
            source.next();
            continue;
        }
        A.append(kind == SourceKind::Bank ? qint64(source.recNo()) : qid);
        visibleIds.push_back(qid);
        source.next();
    }

    tools.random.reseed(tools.utcTimeOfDay ? tools.utcTimeOfDay() : currentUtcTimeOfDay());
    const int count = K.value_or(int(A.size()));
    // Refuses a count the draws could never reach, before anything is written.
    const QList<qint64> B = shuffle(A, count, tools.random);

    // Each copy takes the source's current record after a key lookup on B[j]; a lookup that
    // finds nothing leaves the previous record current. Which record that is for each item is
    // worked out here, and those records are read once, in table order, so that the copy below
    // does not read the file in random order (a block read for almost every item).
    std::vector<qint64> currentFor(static_cast<size_t>(count));
    qint64 current = source.bookmark(); // the last record, where the gathering pass ended
    for (int j = 0; j < count; ++j) {
        if (std::binary_search(visibleIds.begin(), visibleIds.end(), B[j]))
            current = B[j];
        currentFor[size_t(j)] = current;
    }
    std::vector<qint64> needed(currentFor);
    std::sort(needed.begin(), needed.end());
    needed.erase(std::unique(needed.begin(), needed.end()), needed.end());
    std::vector<SourceRecord> records;
    records.reserve(needed.size());
    // Nothing is shown of either table while the exam set is made, and thousands of change
    // notifications would only slow the copy down.
    HeldNotifications holdSource(source);
    for (qint64 qid : needed) {
        source.findKey(qid);
        records.push_back(readRecord(source, qid));
    }
    auto recordFor = [&](int j) -> const SourceRecord& {
        const auto it = std::lower_bound(needed.begin(), needed.end(), currentFor[size_t(j)]);
        return records[size_t(it - needed.begin())];
    };

    {
        HeldNotifications holdExamSet(ces);
        emptyCurrentSet(ces);
        progress.setMaximum(count);
        ces.beginTransaction();
        try {
            for (int j = 0; j < count; ++j) {
                source.findKey(B[j]); // leaves the source where the copy came from
                progress.setPosition(j);
                ces.append();
                writeRecord(ces, recordFor(j), kind);
                ces.post();
            }
            ces.commit();
        } catch (...) {
            // The set stays empty. A failed commit may already have ended the transaction.
            try {
                ces.rollback();
            } catch (const AppError&) {
            }
            throw;
        }
    }

    ces.first();
    AssemblyResult result;
    result.FirstItemNo = ces.recNo();
    result.ItemCount = ces.recordCount();
    return result;
}

} // namespace

AssemblyResult AssembleShuffled(Table& bank, Table& currentSet, const AssemblyTools& tools)
{
    return assemble(bank, currentSet, std::nullopt, SourceKind::Bank, tools);
}

AssemblyResult AssembleRandom(Table& bank, Table& currentSet, int K, const AssemblyTools& tools)
{
    return assemble(bank, currentSet, K, SourceKind::Bank, tools);
}

AssemblyResult AssembleUserSet(Table& userSet, Table& currentSet, const AssemblyTools& tools)
{
    return assemble(userSet, currentSet, std::nullopt, SourceKind::UserSet, tools);
}

AssemblyResult AssembleSelected(
    Table& bank, Table& currentSet, const QList<qint64>& qids, const AssemblyTools& tools)
{
    std::vector<qint64> only(qids.begin(), qids.end());
    std::sort(only.begin(), only.end());
    return assemble(bank, currentSet, std::nullopt, SourceKind::Bank, tools, &only);
}
