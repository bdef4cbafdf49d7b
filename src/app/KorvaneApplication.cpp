/*
 * Wraps event delivery so that AppError and standard exceptions thrown by handlers become error
 * boxes, and sets the program-wide font and palette.
 */
#include "KorvaneApplication.h"

#include "store/AppError.h"
#include "toolkit/Accel.h"
#include "toolkit/Fonts.h"
#include "toolkit/MessageBoxes.h"

KorvaneApplication::KorvaneApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool KorvaneApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const AppError& e) {
        MessageBoxes::showError(e.text());
    } catch (const std::exception& e) {
        MessageBoxes::showError(QString::fromLocal8Bit(e.what()));
    }
    // Reports the event as handled even though its handler threw, so delivery goes on with the
    // next event.
    return true;
}

void KorvaneApplication::setUpLook()
{
    Fonts::installSubstitutes();
    QApplication::setFont(Fonts::pixelFont(QStringLiteral("MS Sans Serif"), 11));
    // The desktop's colours, with the few that would leave a text hard to read made readable.
    QApplication::setPalette(Accel::readablePalette(QApplication::palette()));
}
