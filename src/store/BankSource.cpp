/*
 * Reads a question bank written as JSON files, checks every item against the bank's rules, and
 * writes the accepted items into a table file. read() parses each .json file of a folder into
 * BankItems and collects every broken rule as a text in Result.problems instead of stopping. It
 * then orders the numbered items by id and checks ids, repeated question texts and per-section
 * counts over the whole bank. build() takes those items, writes them into a new table under a
 * temporary name, and renames it over korvane.DAT only when it is complete. It then creates the
 * two user tables if they are absent and copies the exhibit files.
 */
#include "BankSource.h"

#include "AppError.h"
#include "SectionNames.h"
#include "Table.h"
#include "TableSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <map>

#include <cmath>
#include <cstdio>

namespace BankSource {
namespace {

    // The only keys an item object may have; readItem reports any other key, so a misspelt key is
    // reported instead of being ignored.
    const QStringList itemKeys
        = { QStringLiteral("id"), QStringLiteral("section"), QStringLiteral("type"),
              QStringLiteral("text"), QStringLiteral("choices"), QStringLiteral("correct"),
              QStringLiteral("explanation"), QStringLiteral("pict1"), QStringLiteral("pict2") };

    // Accepts only JSON numbers with no fractional part within ±1e9, so the int conversion cannot
    // overflow: 3 and 3.0 give 3, while 2.5, "3" and 1e12 give false and leave out unchanged.
    bool wholeNumber(const QJsonValue& v, int& out)
    {
        if (!v.isDouble())
            return false;
        const double d = v.toDouble();
        if (d != std::floor(d) || d < -1e9 || d > 1e9)
            return false;
        out = int(d);
        return true;
    }

    // A name with no folder separator, no colon and not "." or "..", so that joining it to the
    // exhibit folder names a file directly in that folder; the empty name passes, and callers skip
    // it first.
    bool isBareName(const QString& name)
    {
        return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
            && name != QLatin1String(".") && name != QLatin1String("..")
            && !name.contains(QLatin1Char(':'));
    }

    // The number N of a "(Choose N.)" in a stem; 0 when the stem has none.
    int chooseCount(const QString& text)
    {
        // The match ignores case and only the first match counts, so "(choose Two.)" gives 2.
        static const QRegularExpression choose(
            QStringLiteral("\\(Choose (\\w+)\\.\\)"), QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = choose.match(text);
        if (!m.hasMatch())
            return 0;
        static const QStringList words
            = { QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three"),
                  QStringLiteral("four"), QStringLiteral("five"), QStringLiteral("six") };
        const QString n = m.captured(1).toLower();
        const int index = int(words.indexOf(n));
        if (index >= 0)
            return index + 1;
        // A count given in digits is used as it is ("(Choose 3.)" gives 3); any other word, zero
        // or a negative number gives -1, a count that was asked for but cannot be read.
        bool ok = false;
        const int value = n.toInt(&ok);
        return ok && value > 0 ? value : -1;
    }

    // Collapses runs of whitespace, trims and case-folds, so "What  is X?" and "what is x? " give
    // the same key and count as the same question in read().
    QString stemKey(const QString& text)
    {
        return text.simplified().toCaseFolded();
    }

    // Checks one item and fills it; every broken rule is added to the problems.
    void readItem(const QJsonObject& o, const QString& where, const QString& exhibitDir,
        BankItem& item, QStringList& problems)
    {
        // Each problem is prefixed with where, the file and the id or position, so the whole list
        // can be shown together after reading.
        auto problem
            = [&](const QString& rule) { problems << QStringLiteral("%1: %2").arg(where, rule); };

        for (auto it = o.begin(); it != o.end(); ++it) {
            if (!itemKeys.contains(it.key()))
                problem(QStringLiteral("unknown key \"%1\"").arg(it.key()));
        }
        // The || stops at the first failure, so a non-number and an out-of-range number give the
        // same single problem.
        if (!wholeNumber(o.value(QStringLiteral("section")), item.section) || item.section < 1
            || item.section > 6)
            problem(QStringLiteral("section must be a whole number from 1 to 6"));

        // A missing or non-text type reads as an empty string and is reported; item.multiple then
        // keeps its default, which is why the later rules also compare type itself.
        const QString type = o.value(QStringLiteral("type")).toString();
        if (type == QLatin1String("single"))
            item.multiple = false;
        else if (type == QLatin1String("multiple"))
            item.multiple = true;
        else
            problem(QStringLiteral("type must be \"single\" or \"multiple\""));

        item.text = o.value(QStringLiteral("text")).toString();
        if (item.text.trimmed().isEmpty())
            problem(QStringLiteral("the question text is missing"));
        item.explanation = o.value(QStringLiteral("explanation")).toString();
        if (item.explanation.trimmed().isEmpty())
            problem(QStringLiteral("the explanation is missing"));

        // More than six choices is reported without reading any of them; a list of six or fewer is
        // read in order into letters a to f.
        const QJsonValue choices = o.value(QStringLiteral("choices"));
        if (!choices.isArray()) {
            problem(QStringLiteral("choices must be a list of texts"));
        } else if (choices.toArray().size() > 6) {
            problem(
                QStringLiteral("there are %1 choices; at most 6").arg(choices.toArray().size()));
        } else {
            const QJsonArray list = choices.toArray();
            for (qsizetype i = 0; i < list.size(); ++i) {
                if (!list.at(i).isString())
                    problem(
                        QStringLiteral("choice %1 is not a text").arg(QChar(char16_t(u'a' + i))));
                // A choice that is not text is reported and stored as an empty string, so it also
                // counts as unfilled below.
                item.choices[size_t(i)] = list.at(i).toString();
            }
        }

        const QJsonValue correct = o.value(QStringLiteral("correct"));
        if (!correct.isArray()) {
            problem(QStringLiteral("correct must be a list of letters"));
        } else {
            for (const QJsonValue& v : correct.toArray()) {
                const QString letter = v.toString();
                // Anything but one lowercase letter from a to f is reported and skipped; "A", "g",
                // "ab" and a non-text value, which reads as empty, all land here.
                if (letter.size() != 1 || letter.at(0) < QLatin1Char('a')
                    || letter.at(0) > QLatin1Char('f')) {
                    problem(
                        QStringLiteral("correct letter \"%1\" is not one of a to f").arg(letter));
                    continue;
                }
                const int k = letter.at(0).unicode() - 'a';
                // A key on an empty or unread choice is reported but still marked correct; a
                // repeated letter only sets the same flag again, so ["a","a"] counts as one
                // correct letter.
                if (item.choices[size_t(k)].trimmed().isEmpty())
                    problem(QStringLiteral("correct letter %1 has no choice text").arg(letter));
                item.correct[size_t(k)] = true;
            }
            const auto count = std::count(item.correct.begin(), item.correct.end(), true);
            // The single-response rule applies only when type really was "single", so an item with
            // a bad type gets no second, misleading problem.
            if (count == 0)
                problem(QStringLiteral("at least one correct letter is needed"));
            else if (!item.multiple && type == QLatin1String("single") && count != 1)
                problem(QStringLiteral(
                    "a single-response item needs exactly one correct letter (it has %1)")
                            .arg(count));
        }

        // A choice counts as filled only when it holds more than whitespace, so ["x","y","","  "]
        // gives 2 and fails the at-least-4 rule; when choices is not a list, that is already
        // reported and this check is skipped.
        const auto filled = std::count_if(item.choices.begin(), item.choices.end(),
            [](const QString& c) { return !c.trimmed().isEmpty(); });
        if (choices.isArray() && filled < 4)
            problem(QStringLiteral("there are %1 choices; at least 4").arg(filled));

        // A multiple-response stem tells how many to choose, and that many are keyed.
        const int asked = chooseCount(item.text);
        const auto keyed = std::count(item.correct.begin(), item.correct.end(), true);
        // A multiple item with an unreadable count (-1) or none (0) is reported once. A count that
        // differs from the keyed letters, as "(Choose two.)" with a, c and d keyed, gives "asks to
        // choose 2, but 3". Zero keyed letters are left to the earlier problem.
        if (item.multiple && type == QLatin1String("multiple") && asked <= 0)
            problem(QStringLiteral(
                "a multiple-response stem must say how many to choose, as \"(Choose two.)\""));
        else if (item.multiple && asked > 0 && keyed > 0 && asked != keyed)
            problem(QStringLiteral("the stem asks to choose %1, but %2 choices are keyed")
                        .arg(asked)
                        .arg(keyed));
        else if (!item.multiple && type == QLatin1String("single") && asked != 0)
            problem(QStringLiteral("a single-response stem must not ask to choose several"));

        // Absent and null exhibits are skipped and a non-text one is reported; a text one is
        // stored even when it breaks a rule, and an empty text, meaning no exhibit, is kept
        // without checks.
        for (const char* key : { "pict1", "pict2" }) {
            const QJsonValue v = o.value(QLatin1String(key));
            if (v.isUndefined() || v.isNull())
                continue;
            if (!v.isString()) {
                problem(QStringLiteral("%1 must be a file name").arg(QLatin1String(key)));
                continue;
            }
            const QString name = v.toString();
            (qstrcmp(key, "pict1") == 0 ? item.pict1 : item.pict2) = name;
            if (name.isEmpty())
                continue;
            // The bare-name test comes first, so a name such as "../x.png" is reported as such and
            // never looked up outside the exhibit folder.
            if (!isBareName(name))
                problem(QStringLiteral("exhibit %1 must be a bare file name").arg(name));
            else if (!QFileInfo(QDir(exhibitDir).filePath(name)).isFile())
                problem(QStringLiteral("exhibit file %1 is not in %2")
                            .arg(name, QDir::toNativeSeparators(exhibitDir)));
        }
        // Checked after both names are read: pict2 on its own is reported, so an item with one
        // exhibit keeps it in pict1.
        if (item.pict1.isEmpty() && !item.pict2.isEmpty())
            problem(QStringLiteral("a single exhibit belongs in pict1"));
    }

    // A missing file is no error; only a file that exists and cannot be deleted throws, naming its
    // path.
    void removeIfThere(const QString& path)
    {
        if (QFileInfo::exists(path) && !QFile::remove(path))
            throw AppError(
                QStringLiteral("%1 cannot be removed").arg(QDir::toNativeSeparators(path)));
    }

} // namespace

// Problems never stop reading: each file and item is checked as far as it can be, so one run lists
// every broken rule, and items with problems are still returned.
Result read(const QString& sourceDir, const QString& exhibitDir, const Rules& rules)
{
    Result result;
    const QDir dir(sourceDir);
    // A missing folder is the only problem that returns at once, and it returns no items.
    if (!dir.exists()) {
        result.problems << QStringLiteral("the bank source folder %1 does not exist")
                               .arg(QDir::toNativeSeparators(sourceDir));
        return result;
    }
    // Only regular files matching *.json are read, in name order, so problems and items with equal
    // ids always come out in the same order.
    const QStringList files = dir.entryList({ QStringLiteral("*.json") }, QDir::Files, QDir::Name);
    QList<QPair<BankItem, QString>> numbered; // items with a whole-number id, and where they are
    for (const QString& file : files) {
        QFile f(dir.filePath(file));
        if (!f.open(QIODevice::ReadOnly)) {
            result.problems << QStringLiteral("%1: cannot be read").arg(file);
            continue;
        }
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &error);
        if (error.error != QJsonParseError::NoError) {
            result.problems << QStringLiteral("%1: not valid JSON (%2 at offset %3)")
                                   .arg(file, error.errorString())
                                   .arg(error.offset);
            continue;
        }
        if (!doc.isObject()) {
            result.problems << QStringLiteral("%1: the file must hold one object with \"exam\" and "
                                              "\"items\"")
                                   .arg(file);
            continue;
        }
        const QJsonObject top = doc.object();
        // An invalid exam is reported, but the file's items are still read with exam -1, so their
        // own rules are still checked; they are left out of the per-section counts.
        int exam = -1;
        if (!wholeNumber(top.value(QStringLiteral("exam")), exam) || exam < 0 || exam > 7)
            result.problems
                << QStringLiteral("%1: exam must be a whole number from 0 to 7").arg(file);
        for (auto it = top.begin(); it != top.end(); ++it) {
            if (it.key() != QLatin1String("exam") && it.key() != QLatin1String("items"))
                result.problems << QStringLiteral("%1: unknown key \"%2\"").arg(file, it.key());
        }
        // Without an items list the file gives no items at all; the exam and unknown-key problems
        // above are still kept.
        if (!top.value(QStringLiteral("items")).isArray()) {
            result.problems << QStringLiteral("%1: items must be a list").arg(file);
            continue;
        }
        const QJsonArray items = top.value(QStringLiteral("items")).toArray();
        for (qsizetype i = 0; i < items.size(); ++i) {
            BankItem item;
            item.file = file;
            item.exam = exam;
            if (!items.at(i).isObject()) {
                result.problems << QStringLiteral("%1, item at position %2: not an object")
                                       .arg(file)
                                       .arg(i + 1);
                continue;
            }
            const QJsonObject o = items.at(i).toObject();
            QString where;
            // Items without a whole-number id are reported by position and kept apart from the
            // numbered ones; they take no part in the id and repeated-text checks and end up after
            // all numbered items.
            const bool numberedItem = wholeNumber(o.value(QStringLiteral("id")), item.id);
            if (numberedItem) {
                where = QStringLiteral("%1, item %2").arg(file).arg(item.id);
            } else {
                where = QStringLiteral("%1, item at position %2").arg(file).arg(i + 1);
                result.problems << QStringLiteral("%1: id must be a whole number").arg(where);
            }
            readItem(o, where, exhibitDir, item, result.problems);
            if (numberedItem)
                numbered.append({ item, where });
            else
                result.items.append(item);
        }
    }

    // The ids of the whole bank run 1, 2, 3, ... in any spread over the files; the bank is
    // built in id order, so that each question's Q_ID is its id.
    std::stable_sort(numbered.begin(), numbered.end(),
        [](const auto& a, const auto& b) { return a.first.id < b.first.id; });
    // Each id must be one more than the one before; after a gap the count goes on from the id
    // found, so ids 1, 2, 4, 5 give one problem (3 expected at 4), and a repeated id, as 1, 2, 2,
    // gives one (3 expected at the second 2).
    int expectedId = 1;
    // The first item with a given text key, in id order, is named in the problem of each later
    // item with the same key; empty keys are not compared, since a missing text is already
    // reported.
    QHash<QString, QString> stems;
    for (const auto& [item, where] : numbered) {
        if (item.id != expectedId)
            result.problems << QStringLiteral("%1: ids must run 1, 2, 3, ... without gaps over "
                                              "the whole bank; %2 was expected here")
                                   .arg(where)
                                   .arg(expectedId);
        expectedId = item.id + 1;
        const QString key = stemKey(item.text);
        if (!key.isEmpty()) {
            const auto other = stems.constFind(key);
            if (other != stems.constEnd())
                result.problems
                    << QStringLiteral("%1: the same question text as %2").arg(where, *other);
            else
                stems.insert(key, where);
        }
    }
    // Numbered items come first in id order, then the unnumbered ones in the order they were read.
    QList<BankItem> sorted;
    sorted.reserve(numbered.size() + result.items.size());
    for (const auto& entry : numbered)
        sorted.append(entry.first);
    sorted.append(result.items);
    result.items = sorted;

    // Each practice exam has enough items in every section for its breakdown to mean something.
    if (rules.minPerSection > 0) {
        // counts[exam] makes a zeroed array on first use, so an exam with no items reports all six
        // sections as short; exam 0 items and items with an invalid exam or section are never
        // counted.
        std::map<int, std::array<int, 6>> counts;
        std::map<int, QString> fileOfExam;
        for (const BankItem& item : result.items) {
            if (item.exam < 1 || item.exam > 7 || item.section < 1 || item.section > 6)
                continue;
            counts[item.exam][size_t(item.section - 1)]++;
            // emplace keeps the file of the first item seen for an exam in bank order, and that
            // file is named in the exam's problems; an exam with no items is put down to "the
            // bank".
            fileOfExam.emplace(item.exam, item.file);
        }
        for (int exam = 1; exam <= 7; ++exam) {
            const auto& c = counts[exam];
            for (int section = 1; section <= 6; ++section) {
                // With minPerSection 3 and exam 2 holding two items in section 4, the problem
                // reads "exam 2 has 2 items in section 4 (its name); at least 3 are needed".
                if (c[size_t(section - 1)] < rules.minPerSection)
                    result.problems
                        << QStringLiteral("%1: exam %2 has %3 items in section %4 (%5); at least "
                                          "%6 are needed")
                               .arg(fileOfExam.count(exam) ? fileOfExam[exam]
                                                           : QStringLiteral("the bank"))
                               .arg(exam)
                               .arg(c[size_t(section - 1)])
                               .arg(section)
                               .arg(SectionNames::name(section))
                               .arg(rules.minPerSection);
            }
        }
    }
    return result;
}

// Writes the given items as they are, with no checks of its own; a failure before the rename
// leaves the existing korvane.DAT file itself untouched.
void build(const QList<BankItem>& items, const QString& exhibitDir, const QString& outDir,
    const QString& password)
{
    // This check comes before any file is touched.
    if (password.isEmpty())
        throw AppError(QStringLiteral("no data-file password was given"));
    const QDir out(outDir);
    if (!out.exists() && !QDir().mkpath(outDir))
        throw AppError(
            QStringLiteral("the folder %1 cannot be made").arg(QDir::toNativeSeparators(outDir)));

    // The bank is built under another name and renamed over the old one only when complete.
    const QString target = out.filePath(QStringLiteral("korvane.DAT"));
    const QString temp = out.filePath(QStringLiteral("korvane.DAT.building"));
    // Leftovers of an earlier build that stopped part-way are removed first, so the new file
    // starts from nothing; one that cannot be removed stops the build.
    for (const char* suffix : { "", "-wal", "-shm", "-journal" })
        removeIfThere(temp + QLatin1String(suffix));
    try {
        Table::createFile(temp, password);
        TableSession session;
        session.addPassword(password);
        Table table;
        table.setSession(&session);
        table.setTableName(temp);
        // The table is opened exclusively and all rows go in one transaction, committed only after
        // every item is written.
        table.setExclusive(true);
        table.open();
        table.beginTransaction();
        for (const BankItem& item : items) {
            table.append();
            table.setValue(QStringLiteral("Q_EXAM_N"), item.exam);
            table.setValue(QStringLiteral("Q_SECT"), item.section);
            table.setValue(QStringLiteral("Q_TEXT"), item.text);
            table.setValue(QStringLiteral("Q_EXPL"), item.explanation);
            // Q_TYPE holds the multiple flag; Q1 to Q6 and A1 to A6 hold the texts of choices a to
            // f and their correct flags, with an empty choice written as empty text.
            table.setValue(QStringLiteral("Q_TYPE"), item.multiple);
            for (int k = 0; k < 6; ++k) {
                table.setValue(QStringLiteral("Q%1").arg(k + 1), item.choices[size_t(k)]);
                table.setValue(QStringLiteral("A%1").arg(k + 1), item.correct[size_t(k)]);
            }
            table.setValue(QStringLiteral("PICT1"), item.pict1);
            table.setValue(QStringLiteral("PICT2"), item.pict2);
            table.post();
            // After post the table's Q_ID must equal the item's id, which ties each question's
            // Q_ID to its id in the source; any mismatch stops the whole build and the catch below
            // discards the new file.
            if (table.asInteger(QStringLiteral("Q_ID")) != item.id)
                throw AppError(QStringLiteral("%1, item %2 was given Q_ID %3")
                                   .arg(item.file)
                                   .arg(item.id)
                                   .arg(table.asInteger(QStringLiteral("Q_ID"))));
        }
        table.commit();
        table.close();
        // Only the main file is renamed below, so a write-ahead file still beside it after close
        // means the renamed bank would be incomplete.
        if (QFileInfo::exists(temp + QLatin1String("-wal")))
            throw AppError(QStringLiteral("the new bank %1 was not completely written")
                               .arg(QDir::toNativeSeparators(temp)));
        // A journal left from the old bank must never be applied to the new one.
        removeIfThere(target + QLatin1String("-wal"));
        removeIfThere(target + QLatin1String("-shm"));
        // std::rename moves the finished file onto the target name in one call; when it fails, the
        // catch below deletes the new file and the old main file stays as it was.
        if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData())
            != 0)
            throw AppError(
                QStringLiteral("%1 cannot be replaced").arg(QDir::toNativeSeparators(target)));
    } catch (...) {
        // Any failure in the block, AppError or not, deletes the partial new file and its -wal and
        // -shm files and passes the same exception on.
        for (const char* suffix : { "", "-wal", "-shm" })
            QFile::remove(temp + QLatin1String(suffix));
        throw;
    }

    // The user's own tables are never replaced.
    for (const char* name : { "ces.DAT", "korvaneusr.DAT" }) {
        // Each of these is created empty, with the bank's password, only when it is absent; an
        // existing one is kept as it is, and its password is not checked.
        const QString path = out.filePath(QLatin1String(name));
        if (!QFileInfo::exists(path))
            Table::createFile(path, password);
    }

    const QDir exhibits(exhibitDir);
    // A missing exhibit folder is not an error here; read() looks for every named exhibit in that
    // folder.
    if (!exhibits.exists())
        return;
    // Every regular file of the folder is copied, whether or not an item names it; subfolders are
    // not copied.
    for (const QFileInfo& fi : exhibits.entryInfoList(QDir::Files, QDir::Name)) {
        QFile source(fi.filePath());
        // QSaveFile writes to a temporary file and replaces the copy only on commit, so an
        // existing exhibit in the output folder is replaced whole or left as it was; a failed
        // write makes commit fail.
        QSaveFile copy(out.filePath(fi.fileName()));
        if (!source.open(QIODevice::ReadOnly) || !copy.open(QIODevice::WriteOnly))
            throw AppError(QStringLiteral("exhibit %1 cannot be copied to %2")
                               .arg(fi.fileName(), QDir::toNativeSeparators(outDir)));
        copy.write(source.readAll());
        if (!copy.commit())
            throw AppError(QStringLiteral("exhibit %1 cannot be copied to %2")
                               .arg(fi.fileName(), QDir::toNativeSeparators(outDir)));
    }
}

} // namespace BankSource
