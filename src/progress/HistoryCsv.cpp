/*
 * Turns attempts into two CSV texts and writes them to disk. Both builders order the attempts by
 * the chronological indexes from summarize, quote every value through field, end each row with
 * CRLF and encode the text as UTF-8. The items text repeats each attempt's id in its first column
 * and numbers the items from 1 in stored order. write builds and saves the attempts file first,
 * then the items file, each through QSaveFile.
 */
#include "HistoryCsv.h"

#include "progress/ProgressStats.h"
#include "store/AppError.h"
#include "store/SectionNames.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const QString Crlf = QStringLiteral("\r\n");

// Each field is quoted on its own before joining, e.g. {"7", "Exam A, part 2"} gives 7,"Exam A,
// part 2" followed by CRLF.
QString row(const QStringList& fields)
{
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString& f : fields)
        quoted << HistoryCsv::field(f);
    return quoted.join(QLatin1Char(',')) + Crlf;
}

QString yesNo(bool on)
{
    return on ? QStringLiteral("Yes") : QStringLiteral("No");
}

QString dateText(const QDateTime& when)
{
    // Local time without a zone, unlike the store's UTC text, so the file shows the times the user
    // saw.
    return when.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void writeFile(const QString& path, const QByteArray& data)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any earlier file as it was.
    QSaveFile file(path);
    // A short write counts as a failure too; errorString describes whichever step failed.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw AppError(
            QStringLiteral("The file %1 in %2 cannot be written (%3)")
                .arg(QFileInfo(path).fileName(),
                    QDir::toNativeSeparators(QFileInfo(path).absolutePath()), file.errorString()));
}

} // namespace

namespace HistoryCsv {

QString field(const QString& text)
{
    // Text without a comma, quote, CR or LF is returned as it is; this includes empty text.
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"'))
        && !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
        return text;
    QString quoted = text;
    // Quotes are doubled, then the whole text is wrapped, e.g. say "hi" becomes "say ""hi""".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QByteArray attemptsCsv(const std::vector<Attempt>& attempts)
{
    const ProgressSummary summary = summarize(attempts);
    QString out = row({ QStringLiteral("Attempt"), QStringLiteral("Date"), QStringLiteral("Name"),
        QStringLiteral("Exam"), QStringLiteral("Items"), QStringLiteral("Correct"),
        QStringLiteral("Score"), QStringLiteral("Grade"), QStringLiteral("Time used"),
        QStringLiteral("Time limit") });
    // chronological holds indexes into attempts, so attempts must be the same vector that was
    // passed to summarize.
    for (int index : summary.chronological) {
        const Attempt& a = attempts[size_t(index)];
        out += row({ QString::number(a.id), dateText(a.takenAt), a.examinee, a.examTitle,
            QString::number(a.items), QString::number(a.correct), QString::number(a.shownScore),
            a.passed ? QStringLiteral("Pass") : QStringLiteral("Fail"), durationText(a.secondsUsed),
            durationText(a.secondsLimit) });
    }
    return out.toUtf8();
}

QByteArray itemsCsv(const std::vector<Attempt>& attempts)
{
    const ProgressSummary summary = summarize(attempts);
    QString out = row({ QStringLiteral("Attempt"), QStringLiteral("Item"),
        QStringLiteral("Item ID"), QStringLiteral("Question set"), QStringLiteral("Section"),
        QStringLiteral("Section name"), QStringLiteral("Chosen"), QStringLiteral("Correct"),
        QStringLiteral("Marked") });
    for (int index : summary.chronological) {
        const Attempt& a = attempts[size_t(index)];
        const QString attempt = QString::number(a.id);
        const QString set = a.source == AttemptSource::UserSet ? QStringLiteral("User set")
                                                               : QStringLiteral("Bank");
        int number = 0;
        for (const AnsweredItem& item : a.answers) {
            ++number;
            // Item numbers restart at 1 for each attempt; the Question set column repeats the
            // attempt's source on every row.
            out += row({ attempt, QString::number(number), QString::number(item.orNumber), set,
                QString::number(item.section), SectionNames::name(item.section),
                choiceLetters(item.chosen), yesNo(item.correct), yesNo(item.marked) });
        }
    }
    return out.toUtf8();
}

QString itemsPathFor(const QString& attemptsPath)
{
    const QFileInfo info(attemptsPath);
    QString base = info.fileName();
    // The suffix test ignores case, so History.CSV gives "History items.csv". A name without .csv
    // is kept whole, so notes.txt gives "notes.txt items.csv".
    if (base.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        base.chop(4);
    return info.dir().filePath(base + QStringLiteral(" items.csv"));
}

void write(
    const std::vector<Attempt>& attempts, const QString& attemptsPath, const QString& itemsPath)
{
    // The attempts file is written first; if the items file then fails, the attempts file stays
    // written.
    writeFile(attemptsPath, attemptsCsv(attempts));
    writeFile(itemsPath, itemsCsv(attempts));
}

} // namespace HistoryCsv
