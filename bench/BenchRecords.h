/*
 * Builds the 20,000 benchmark questions once and writes them to a table. records() derives every
 * field from the record's index, so each call and each run yields the same data;
 * appendThroughTable() walks that vector and writes it field by field, one record per append and
 * post.
 */
#pragma once
// The questions the table and assembly benchmarks write: 20,000 records with texts of the lengths
// of real items, made once so that every side of a comparison writes the same data.

#include "store/Table.h"

#include <QString>

#include <array>
#include <vector>

namespace BenchRecords {

constexpr int RecordCount = 20000;

// One question as every side writes it.
struct Record {
    qint64 exam = 0;
    qint64 sect = 0;
    QString text;
    QString expl;
    bool multiple = false;
    std::array<QString, 6> choices;
    std::array<bool, 6> keys {};
    QString sim;
    QString pict1;
    QString pict2;
    QString memo;
};

inline const std::vector<Record>& records()
{
    // A function-local static, so the vector is built on the first call only and later calls
    // return the same one.
    static const std::vector<Record> all = [] {
        std::vector<Record> v;
        v.reserve(RecordCount);
        for (int i = 0; i < RecordCount; ++i) {
            Record r;
            // Exam numbers cycle 1 to 7 and sections 1 to 6; for example, i = 10 gives exam 4 and
            // section 5.
            r.exam = i % 7 + 1;
            r.sect = i % 6 + 1;
            r.text = QStringLiteral("Question %1: a file server holds the shared folders of three "
                                    "departments on a parity volume of four disks. One disk fails "
                                    "during the working day. Which action keeps the folders "
                                    "available while the disk is replaced?")
                         .arg(i);
            r.expl
                = QStringLiteral("Explanation %1: a parity volume keeps working with one disk "
                                 "missing, more slowly, because every read of the missing disk is "
                                 "worked out from the others. Replace the disk and let the volume "
                                 "rebuild; do not restore from backup, which would lose the day's "
                                 "changes.")
                      .arg(i);
            // Records 0, 4, 8 and so on are marked as multiple.
            r.multiple = i % 4 == 0;
            for (int k = 0; k < 6; ++k) {
                // Only the first four choices get text; choices 5 and 6 stay empty strings.
                r.choices[size_t(k)] = k < 4
                    ? QStringLiteral("Choice %1 of question %2: replace the disk at once")
                          .arg(k + 1)
                          .arg(i)
                    : QString();
                // Exactly one key per record, at index i % 4, so it always falls on one of the
                // four filled choices; i = 6 marks choice 3.
                r.keys[size_t(k)] = k == i % 4;
            }
            // One record in ten, i = 0, 10, 20 and so on, has a first picture.
            r.pict1 = i % 10 == 0 ? QStringLiteral("raid5.bmp") : QString();
            v.push_back(r);
        }
        return v;
    }();
    return all;
}

// Appends every record to an open table in one transaction.
inline void appendThroughTable(Table& t)
{
    // Column names indexed by k, in the same order as the choices and keys arrays.
    static const std::array<QString, 6> choiceNames = { QStringLiteral("Q1"), QStringLiteral("Q2"),
        QStringLiteral("Q3"), QStringLiteral("Q4"), QStringLiteral("Q5"), QStringLiteral("Q6") };
    static const std::array<QString, 6> keyNames = { QStringLiteral("A1"), QStringLiteral("A2"),
        QStringLiteral("A3"), QStringLiteral("A4"), QStringLiteral("A5"), QStringLiteral("A6") };
    t.beginTransaction();
    for (const Record& r : records()) {
        t.append();
        t.setValue(QStringLiteral("Q_EXAM_N"), r.exam);
        t.setValue(QStringLiteral("Q_SECT"), r.sect);
        t.setValue(QStringLiteral("Q_TEXT"), r.text);
        t.setValue(QStringLiteral("Q_EXPL"), r.expl);
        t.setValue(QStringLiteral("Q_TYPE"), r.multiple);
        for (size_t k = 0; k < 6; ++k) {
            t.setValue(choiceNames[k], r.choices[k]);
            t.setValue(keyNames[k], r.keys[k]);
        }
        // records() never fills sim, pict2 or memo, so these columns receive empty strings.
        t.setValue(QStringLiteral("Q_SIM"), r.sim);
        t.setValue(QStringLiteral("PICT1"), r.pict1);
        t.setValue(QStringLiteral("PICT2"), r.pict2);
        t.setValue(QStringLiteral("U_MEMO"), r.memo);
        t.post();
    }
    t.commit();
}

} // namespace BenchRecords
