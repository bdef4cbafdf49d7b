#include "RunBtn.h"

#include "store/AppError.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QProcess>

#include <algorithm>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_WIN
#include <QFileIconProvider>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace RunBtn {

namespace {
    QString notExecutable(const QString& path)
    {
        return path + QStringLiteral(" is not an executable file.");
    }
    QString notFound(const QString& path)
    {
        return QStringLiteral("The file: ") + path + QStringLiteral(" cannot be found.");
    }
} // namespace

QString checkWindowsPath(const QString& path, bool fileExists)
{
    // The extension belongs to the file name, not to a folder on the way to it.
    const qsizetype lastSeparator = std::max({ path.lastIndexOf(QLatin1Char('\\')),
        path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char(':')) });
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot > lastSeparator ? path.mid(dot).left(4).toUpper() : QString();
    if (extension != QLatin1String(".EXE"))
        return notExecutable(path);
    if (!fileExists)
        return notFound(path);
    return QString();
}

QString checkUnixPath(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return notFound(path);
    if (!info.isFile() || !info.isExecutable())
        return notExecutable(path);
    return QString();
}

QString checkPath(const QString& path)
{
#ifdef Q_OS_WIN
    return checkWindowsPath(path, QFileInfo(path).isFile());
#else
    return checkUnixPath(path);
#endif
}

int startErrorCode(const QString& program, const QString& failureText)
{
#ifdef Q_OS_WIN
    Q_UNUSED(program);
    Q_UNUSED(failureText);
    return int(::GetLastError() & 0xFFFF);
#else
    // The process layer ends its message with the system's text for the error of the failed
    // start ("execv: Permission denied"); the number behind that text is the error code.
    for (int code = 1; code < 256; ++code) {
        if (failureText.endsWith(QLatin1String(": ") + QString::fromLocal8Bit(std::strerror(code))))
            return code;
    }
    if (program.isEmpty())
        return ENOENT;
    if (::access(QFile::encodeName(program).constData(), X_OK) != 0)
        return errno & 0xFFFF;
    // The file is there and may be run, so the system refused what is in it.
    return ENOEXEC;
#endif
}

QIcon drawnCalculatorIcon()
{
    // Drawn once per screen scale, so that it stays sharp at 200 %.
    QIcon icon;
    for (const qreal scale : { 1.0, 2.0 }) {
        QPixmap picture(QSize(32, 32) * scale);
        picture.setDevicePixelRatio(scale);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(40, 40, 40), 1));
        painter.setBrush(QColor(96, 100, 108));
        painter.drawRoundedRect(QRectF(5.5, 1.5, 21, 29), 3, 3);
        painter.setBrush(QColor(200, 224, 190));
        painter.drawRect(QRectF(8.5, 4.5, 15, 6));
        painter.setPen(Qt::NoPen);
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 3; ++column) {
                painter.setBrush(
                    row == 3 && column == 2 ? QColor(230, 140, 40) : QColor(236, 236, 236));
                painter.drawRect(QRectF(9 + column * 5, 13 + row * 4.5, 3.5, 3));
            }
        }
        painter.end();
        icon.addPixmap(picture);
    }
    return icon;
}

QIcon programIcon(const QString& path)
{
#ifdef Q_OS_WIN
    // The program file's own first icon.
    const QIcon own = QFileIconProvider().icon(QFileInfo(path));
    if (!own.isNull())
        return own;
#endif
    // Desktop themes name a program's icon after the program, with a few known exceptions.
    static const QHash<QString, QString> themeNames {
        { QStringLiteral("gnome-calculator"), QStringLiteral("org.gnome.Calculator") },
        { QStringLiteral("qalculate-gtk"), QStringLiteral("qalculate") },
        { QStringLiteral("qalculate-qt"), QStringLiteral("qalculate") },
    };
    const QString name = QFileInfo(path).fileName();
    if (!name.isEmpty()) {
        QIcon icon = QIcon::fromTheme(name);
        if (icon.isNull() && themeNames.contains(name))
            icon = QIcon::fromTheme(themeNames.value(name));
        if (!icon.isNull())
            return icon;
    }
    const QIcon calculator = QIcon::fromTheme(QStringLiteral("accessories-calculator"));
    if (!calculator.isNull())
        return calculator;
    return drawnCalculatorIcon();
}

} // namespace RunBtn

TddgRunButton::TddgRunButton(QWidget* parent)
    : QPushButton(parent)
{
    setFlat(true);
    setFixedSize(37, 29);
    setIconSize(QSize(24, 24));
    // No caption: the name is for screen readers and keyboard users.
    setAccessibleName(QStringLiteral("Calculator"));
    setIcon(RunBtn::drawnCalculatorIcon());
    connect(this, &QAbstractButton::clicked, this, &TddgRunButton::runProgram);
}

void TddgRunButton::setCommandLine(const QString& path)
{
    const QString refusal = RunBtn::checkPath(path);
    if (!refusal.isEmpty())
        throw AppError(refusal);
    m_commandLine = path;
    setIcon(RunBtn::programIcon(path));
}

void TddgRunButton::runProgram()
{
    // A relative path names a file in the current folder, never one found on the search path.
    const QString program
        = m_commandLine.isEmpty() ? QString() : QFileInfo(m_commandLine).absoluteFilePath();
    QProcess process;
    process.setProgram(program);
    process.setArguments({});
    if (process.startDetached())
        return;
    throw AppError(QStringLiteral("Error executing program. Error Code:; %1")
                       .arg(RunBtn::startErrorCode(program, process.errorString())));
}
