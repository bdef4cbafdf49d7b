// makebank: builds the encrypted question bank beside the program from its readable source.
#include "store/AppError.h"
#include "store/BankSource.h"
#include "store/TableSession.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>

namespace {
// Writes one diagnostic line to stderr with a "makebank:" prefix, converting the text to the local
// 8-bit encoding so non-ASCII paths print legibly on the console.
void say(const QString& text)
{
    std::fprintf(stderr, "makebank: %s\n", text.toLocal8Bit().constData());
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Builds korvane.DAT from the question bank source."));
    parser.addHelpOption();
    const QCommandLineOption source(QStringLiteral("source"),
        QStringLiteral("Folder of the bank's JSON files."), QStringLiteral("folder"));
    const QCommandLineOption exhibits(QStringLiteral("exhibits"),
        QStringLiteral("Folder of the exhibit pictures."), QStringLiteral("folder"));
    const QCommandLineOption settings(QStringLiteral("settings"),
        QStringLiteral("Deployment settings file holding the data-file password."),
        QStringLiteral("file"));
    const QCommandLineOption out(
        QStringLiteral("out"), QStringLiteral("Folder of the program."), QStringLiteral("folder"));
    // Defaults to "0"; since QString::toInt returns 0 for non-numeric text, a malformed count
    // silently behaves like the default.
    const QCommandLineOption minPerSection(QStringLiteral("min-per-section"),
        QStringLiteral("Fewest items each practice exam must have in every section."),
        QStringLiteral("count"), QStringLiteral("0"));
    parser.addOptions({ source, exhibits, settings, out, minPerSection });
    parser.process(app);
    // Only the four folder and file options are required; min-per-section is left out because it
    // has a default. A missing option exits with 2, keeping usage errors apart from build
    // failures, which exit with 1.
    for (const QCommandLineOption& o : { source, exhibits, settings, out }) {
        if (!parser.isSet(o)) {
            say(QStringLiteral("--%1 is missing").arg(o.names().constFirst()));
            return 2;
        }
    }

    // An empty result stops the run before the bank source is read, so no data file is written
    // without a password.
    const QString password = TableSession::passwordFromSettings(parser.value(settings));
    if (password.isEmpty()) {
        say(QStringLiteral("%1 holds no data-file password ([Data] Password)")
                .arg(QDir::toNativeSeparators(parser.value(settings))));
        return 1;
    }

    BankSource::Rules rules;
    rules.minPerSection = parser.value(minPerSection).toInt();
    const BankSource::Result bank
        = BankSource::read(parser.value(source), parser.value(exhibits), rules);
    // Every problem is printed before the summary line, so one run lists all faults; any problem
    // at all blocks the build.
    if (!bank.problems.isEmpty()) {
        for (const QString& problem : bank.problems)
            say(problem);
        say(QStringLiteral("the bank was not built: %1 problem(s) in %2")
                .arg(bank.problems.size())
                .arg(QDir::toNativeSeparators(parser.value(source))));
        return 1;
    }
    // An empty bank is only a warning; building still goes ahead.
    if (bank.items.isEmpty())
        say(QStringLiteral("warning: %1 holds no questions")
                .arg(QDir::toNativeSeparators(parser.value(source))));
    // Errors raised while writing the data file are reported and turned into exit code 1 instead
    // of ending the program uncaught.
    try {
        BankSource::build(bank.items, parser.value(exhibits), parser.value(out), password);
    } catch (const AppError& e) {
        say(e.text());
        return 1;
    }
    say(QStringLiteral("%1 questions written to %2")
            .arg(bank.items.size())
            .arg(QDir::toNativeSeparators(
                QDir(parser.value(out)).filePath(QStringLiteral("korvane.DAT")))));
    return 0;
}
