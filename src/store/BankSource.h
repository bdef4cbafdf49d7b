#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <array>

// One question of the bank's readable source.
struct BankItem {
    QString file; // source file name, for messages
    int id = 0;
    int exam = 0;
    int section = 0;
    bool multiple = false;
    QString text;
    std::array<QString, 6> choices;
    std::array<bool, 6> correct {};
    QString explanation;
    QString pict1;
    QString pict2;
};

// The question bank's source (one JSON file per practice exam) and the build of the encrypted
// bank file from it.
namespace BankSource {

struct Result {
    QList<BankItem> items;
    QStringList problems; // each names the file, the item and the rule it breaks
};

// Rules that only the full bank meets, not a small source in a test.
struct Rules {
    int minPerSection = 0; // items per section in every practice exam 1 to 7
};
// Reads every "*.json" file of the folder in file-name order and checks the bank's rules; the
// items come out in id order.
Result read(const QString& sourceDir, const QString& exhibitDir, const Rules& rules = {});

// Writes korvane.DAT into outDir (built beside it, then renamed over the old one), creates empty
// ces.DAT and korvaneusr.DAT when they do not exist yet and copies the exhibit files. Throws
// AppError.
void build(const QList<BankItem>& items, const QString& exhibitDir, const QString& outDir,
    const QString& password);

} // namespace BankSource
