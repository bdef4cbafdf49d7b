#pragma once
// Reading printed pages back: poppler's command-line tools run on a PDF the program wrote.

#include <QList>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace TestSupport {

// Runs a tool and returns what it printed, or a text naming the failure.
inline QString runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>")
            .arg(program, QString::fromLocal8Bit(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

// One word of a PDF as pdftotext places it: its page (from 1) and its box in points from the
// paper's top left.
struct PdfWord {
    int page = 0;
    QRectF box;
    QString text;
};

inline QList<PdfWord> pdfWords(const QString& pdf)
{
    QList<PdfWord> words;
    const QString xml
        = runTool(QStringLiteral("pdftotext"), { QStringLiteral("-bbox"), pdf, QStringLiteral("-") });
    static const QRegularExpression pattern(QStringLiteral(
        R"x(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)x"));
    int page = 0;
    for (const QString& line : xml.split(QLatin1Char('\n'))) {
        if (line.contains(QLatin1String("<page ")))
            ++page;
        const auto m = pattern.match(line);
        if (!m.hasMatch())
            continue;
        words.append({ page,
            QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())),
            m.captured(5).replace(QStringLiteral("&amp;"), QStringLiteral("&")) });
    }
    return words;
}

} // namespace TestSupport
