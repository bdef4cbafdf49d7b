#pragma once
// Writes a small current exam set for the tests of the item area and starts it the way an exam
// starts: tables written, item states cleared, exam look, first record.

#include "exam/TestUnit.h"
#include "store/Table.h"

#include <QList>
#include <QString>
#include <array>

namespace ItemExam {

// One item of a test exam. Choice texts that are empty make absent choices.
struct Item {
    QString question = QStringLiteral("Which one?");
    std::array<QString, 6> choices { QStringLiteral("one"), QStringLiteral("two"),
        QStringLiteral("three"), QStringLiteral("four"), QString(), QString() };
    QString key = QStringLiteral("100000"); // A1 .. A6, '1' for a correct choice
    bool multiple = false;
    QString pict1;
    QString pict2;
    QString explanation = QStringLiteral("Because.");
    int orNumber = 0;
    int section = 1;
};

// A key from its text, "001000" for choice c.
inline std::array<bool, 6> flags(const QString& text)
{
    std::array<bool, 6> out {};
    for (int i = 0; i < 6 && i < text.size(); ++i)
        out[size_t(i)] = text.at(i) == QLatin1Char('1');
    return out;
}

inline QString text(const std::array<bool, 6>& f)
{
    QString out;
    for (bool b : f)
        out += b ? QLatin1Char('1') : QLatin1Char('0');
    return out;
}

// Ends whatever exam the window holds and starts one of these items in mode 1, on item 1.
inline void start(TTestForm* t, const QList<Item>& items)
{
    t->SessionMode = NoExam;
    Table* ces = t->dtCurrentSet;
    ces->close();
    ces->setExclusive(true);
    ces->open();
    ces->emptyTable();
    int n = 0;
    for (const Item& item : items) {
        ++n;
        ces->append();
        ces->setValue(QStringLiteral("Q_TEXT"), item.question);
        ces->setValue(QStringLiteral("Q_SECT"), item.section);
        ces->setValue(QStringLiteral("Q_TYPE"), item.multiple);
        ces->setValue(QStringLiteral("Q_EXPL"), item.explanation);
        ces->setValue(QStringLiteral("Q_OR_NUMBER"), item.orNumber ? item.orNumber : 1000 + n);
        for (int i = 0; i < 6; ++i) {
            if (!item.choices[size_t(i)].isEmpty())
                ces->setValue(QStringLiteral("Q%1").arg(i + 1), item.choices[size_t(i)]);
            ces->setValue(QStringLiteral("A%1").arg(i + 1), flags(item.key)[size_t(i)]);
        }
        if (!item.pict1.isEmpty())
            ces->setValue(QStringLiteral("PICT1"), item.pict1);
        if (!item.pict2.isEmpty())
            ces->setValue(QStringLiteral("PICT2"), item.pict2);
        ces->post();
    }
    t->ItemCount = int(items.size());
    t->FirstItemNo = 1;
    t->InitItemStates();
    t->SessionMode = ExamRunning;
    t->ExamControls();
    ces->first();
}

} // namespace ItemExam
