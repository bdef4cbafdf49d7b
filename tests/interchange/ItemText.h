#pragma once

// Helpers of the question file tests: items and problems as one line of text each, so that a
// failing comparison shows what differs, and the sample files by name.
#include "TestSupport.h"
#include "interchange/Interchange.h"

#include <QFile>
#include <QTest>

namespace ItemText {
inline QString describe(const Interchange::Item& item)
{
    return QStringLiteral("%1 | %2 | %3 | %4 | s%5 | %6")
        .arg(item.question, item.choices.join(QStringLiteral(" / ")), item.correctLetters(),
            item.multiple ? QStringLiteral("multiple") : QStringLiteral("single"),
            QString::number(item.section), item.explanation);
}

inline QStringList describe(const QList<Interchange::Item>& items)
{
    QStringList out;
    for (const Interchange::Item& item : items)
        out << describe(item);
    return out;
}

// "L12 #3 left out: The item has no correct choice." (L0 and #0 when not known).
inline QString describe(const Interchange::Problem& p)
{
    const char* kinds[] = { "file", "left out", "note" };
    QString where = p.where.isEmpty() ? QString() : p.where + QLatin1Char(' ');
    return QStringLiteral("%1L%2 #%3 %4: %5")
        .arg(where)
        .arg(p.line)
        .arg(p.item)
        .arg(QLatin1String(kinds[p.kind]), p.text);
}

inline QStringList problems(const Interchange::ReadResult& r)
{
    QStringList out;
    for (const Interchange::Problem& p : r.problems)
        out << describe(p);
    return out;
}

inline QString samplePath(const QString& name)
{
    return TestSupport::sourceDir() + QStringLiteral("/tests/interchange/samples/") + name;
}

inline QByteArray sample(const QString& name)
{
    QFile f(samplePath(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// What one reader makes of a file, without the format recognition of Interchange::readData.
using Reader = void (*)(const QByteArray&, Interchange::Collector&);
inline Interchange::ReadResult read(Reader reader, const QByteArray& file)
{
    Interchange::ReadResult r;
    Interchange::Collector collector(r, {});
    reader(file, collector);
    return r;
}

// The body of a reader's table of cases: the data row's file, read, gives its items and its
// problems.
inline void compareRead(Reader reader)
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, items);
    QFETCH(QStringList, problems);
    const Interchange::ReadResult r = read(reader, file);
    QCOMPARE(describe(r.acceptedItems()), items);
    QCOMPARE(ItemText::problems(r), problems);
}

inline Interchange::Item item(const QString& question, const QStringList& choices,
    const QString& correct, bool multiple = false, int section = 0,
    const QString& explanation = QString())
{
    Interchange::Item i;
    i.question = question;
    i.choices = choices;
    for (int k = 0; k < choices.size(); ++k)
        i.correct << correct.contains(QChar(u'A' + k));
    i.multiple = multiple;
    i.section = section;
    i.explanation = explanation;
    return i;
}
} // namespace ItemText
