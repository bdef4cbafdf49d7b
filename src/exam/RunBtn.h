#pragma once

#include <QIcon>
#include <QPushButton>
#include <QString>

// The rules of the run button, apart from the widget so that each can be tried on its own.
namespace RunBtn {
// The Windows rule: the file name's extension (from its last ".", at most four characters, upper
// case) must be ".EXE", then the file must exist. Returns the refusal text, or an empty text when
// the path is accepted.
QString checkWindowsPath(const QString& path, bool fileExists);
// The rule elsewhere: an existing regular file with execute permission. Same results.
QString checkUnixPath(const QString& path);
// The rule of the system the program runs on.
QString checkPath(const QString& path);

// The system's error number (low 16 bits) for a program that failed to start, from the failure
// text that the process layer gave, or, when that names no system error, from asking the system
// whether the file can be run at all.
int startErrorCode(const QString& program, const QString& failureText);

// The picture for a program: the desktop theme's icon of that program's name, else the theme's
// calculator, else a drawn calculator.
QIcon programIcon(const QString& path);
// A small calculator, drawn, for when the desktop has no icon to offer.
QIcon drawnCalculatorIcon();
} // namespace RunBtn

// A flat button that holds a program, shows its icon and starts it when clicked.
class TddgRunButton : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(QString CommandLine READ commandLine WRITE setCommandLine)

public:
    explicit TddgRunButton(QWidget* parent = nullptr);

    QString commandLine() const { return m_commandLine; }
    // Checks the path and makes it the button's program, with its icon. Throws AppError with the
    // refusal text for a path that cannot be run; the button then keeps its earlier program.
    void setCommandLine(const QString& path);

public Q_SLOTS:
    // Starts the program on its own, with no arguments and no shell in between. Throws AppError
    // when it cannot be started; the application's error box shows it.
    void runProgram();

private:
    QString m_commandLine;
};
