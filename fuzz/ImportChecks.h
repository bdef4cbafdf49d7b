#pragma once

// The rules every read of a question file keeps, whatever the bytes: what the fuzz targets check
// after each run, and the tests after reading the files the fuzzer kept.
#include "interchange/Interchange.h"

#include <QString>
#include <cstdio>
#include <cstdlib>

namespace ImportChecks {

// An empty text when the read keeps the rules; otherwise the first rule broken.
inline QString checkRead(const Interchange::ReadResult& r)
{
    using namespace Interchange;
    if (r.items.size() > Limits::MaxItems)
        return QStringLiteral("more items than allowed");
    if (r.problems.size() > Limits::MaxProblems)
        return QStringLiteral("more problems than allowed");
    int number = 0;
    for (const FoundItem& f : r.items) {
        if (f.number != ++number)
            return QStringLiteral("item numbers are not 1, 2, 3, ...");
        const Item& item = f.item;
        if (item.correct.size() != item.choices.size())
            return QStringLiteral("item %1: flags and choices differ in number").arg(f.number);
        if (!f.accepted)
            continue;
        if (item.question.isEmpty() || item.question.size() > Limits::MaxTextLength)
            return QStringLiteral("item %1: question empty or too long").arg(f.number);
        if (item.choices.isEmpty() || item.choices.size() > Limits::MaxChoices)
            return QStringLiteral("item %1: %2 choices").arg(f.number).arg(item.choices.size());
        if (!item.correct.contains(true))
            return QStringLiteral("item %1: no correct choice").arg(f.number);
        if (item.correct.count(true) > 1 && !item.multiple)
            return QStringLiteral("item %1: several correct choices, single response")
                .arg(f.number);
        if (item.section < 0 || item.section > 6)
            return QStringLiteral("item %1: section %2").arg(f.number).arg(item.section);
        if (item.explanation.size() > Limits::MaxTextLength)
            return QStringLiteral("item %1: explanation too long").arg(f.number);
        for (const QString& text : item.choices + QStringList { item.question, item.explanation }) {
            if (text != cleanText(text))
                return QStringLiteral("item %1: a text is not clean").arg(f.number);
        }
        for (const QString& choice : item.choices) {
            if (choice.isEmpty() || choice.size() > Limits::MaxTextLength)
                return QStringLiteral("item %1: a choice empty or too long").arg(f.number);
        }
    }
    return {};
}

// Writes the items the read accepted in the same format and reads the file again: an empty text
// when the same items come back.
inline QString checkRoundTrip(const Interchange::ReadResult& r, Interchange::Format format)
{
    using namespace Interchange;
    const QList<Item> items = r.acceptedItems();
    if (items.isEmpty())
        return {};
    const ReadResult back = readData(writeData(items, format), format);
    const QList<Item> again = back.acceptedItems();
    if (again.size() != items.size())
        return QStringLiteral("%1 items written, %2 read back").arg(items.size()).arg(again.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        Item expected = items[i];
        if (format == Format::Aiken) {
            // Aiken holds no section and no explanation.
            expected.section = 0;
            expected.explanation.clear();
            expected.multiple = expected.correct.count(true) > 1;
        }
        if (!(again[i] == expected))
            return QStringLiteral("item %1 comes back changed").arg(i + 1);
    }
    return {};
}

// What a fuzz target does with one input.
inline int fuzzOne(const uint8_t* data, size_t size, Interchange::Format format, bool roundTrip)
{
    const QByteArray bytes
        = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const Interchange::ReadResult r = Interchange::readData(bytes, format);
    QString broken = checkRead(r);
    if (broken.isEmpty() && roundTrip)
        broken = checkRoundTrip(r, r.format);
    if (!broken.isEmpty()) {
        std::fprintf(stderr, "Rule broken: %s\n", qPrintable(broken));
        std::abort();
    }
    return 0;
}

} // namespace ImportChecks
