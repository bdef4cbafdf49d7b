#pragma once
// Attempts written by hand for the tests of the progress history: an attempt from a short text,
// one entry per item, "<Q_ID>/<section><mark>" where the mark is "+" for a correct answer, "-"
// for a wrong one, and "m" after it for an item marked for review ("12/4-m").

#include "progress/Attempt.h"

#include <QDateTime>
#include <QList>
#include <QRegularExpression>
#include <QStringList>
#include <vector>

namespace ProgressFixtures {

inline Attempt attempt(const QString& items, const QDateTime& when,
    AttemptSource source = AttemptSource::Bank,
    const QString& title = QStringLiteral("Practice Exam A"))
{
    Attempt a;
    a.takenAt = when;
    a.examinee = QStringLiteral("Ann Example");
    a.examTitle = title;
    a.source = source;
    static const QRegularExpression entry(QStringLiteral("^(\\d+)/(\\d+)([+-])(m?)$"));
    for (const QString& part : items.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = entry.match(part);
        Q_ASSERT(m.hasMatch());
        AnsweredItem item;
        item.orNumber = m.captured(1).toLongLong();
        item.section = m.captured(2).toInt();
        item.correct = m.captured(3) == QLatin1String("+");
        item.marked = !m.captured(4).isEmpty();
        item.chosen = item.correct ? 0x01 : 0x02;
        a.answers.push_back(item);
        if (item.correct)
            ++a.correct;
    }
    a.items = qint32(a.answers.size());
    a.score = a.items ? 1000.0 / a.items * a.correct : 0;
    a.shownScore = qRound(a.score);
    a.passed = a.score >= 850;
    a.secondsUsed = 60 * a.items;
    a.secondsLimit = 5400;
    return a;
}

// A day in March 2024 at ten in the morning, local time.
inline QDateTime day(int d, int hour = 10)
{
    return QDateTime(QDate(2024, 3, d), QTime(hour, 0));
}

// Reads comma-separated values as RFC 4180 writes them: records end with CRLF, a quoted field may
// hold commas, line breaks and doubled quotes. Returns the records; `ok` is false when the text
// breaks the rules (a bare LF ending a record, a quote inside an unquoted field, an unterminated
// quoted field).
inline QList<QStringList> parseCsv(const QByteArray& data, bool* ok)
{
    const QString text = QString::fromUtf8(data);
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false; // inside a quoted field
    bool wasQuoted = false;
    *ok = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            if (!field.isEmpty() || wasQuoted)
                *ok = false;
            quoted = true;
            wasQuoted = true;
        } else if (c == QLatin1Char(',')) {
            record << field;
            field.clear();
            wasQuoted = false;
        } else if (c == QLatin1Char('\r') && i + 1 < text.size()
            && text.at(i + 1) == QLatin1Char('\n')) {
            record << field;
            records << record;
            record.clear();
            field.clear();
            wasQuoted = false;
            ++i;
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            *ok = false;
        } else {
            if (wasQuoted)
                *ok = false;
            field += c;
        }
    }
    if (quoted || !field.isEmpty() || !record.isEmpty())
        *ok = false; // the last record must end with CRLF
    return records;
}

} // namespace ProgressFixtures
