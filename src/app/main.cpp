#include "app/Forms.h"
#include "app/KorvaneApplication.h"
#include "app/MainUnit.h"
#include "app/SingleInstance.h"
#include "store/TableDir.h"
#include "toolkit/MessageBoxes.h"

#include <QTimer>
#include <QWidget>

int main(int argc, char** argv)
{
    KorvaneApplication app(argc, argv);
    // Before the program names itself, the application carries the title derived from its file.
    const QString defaultTitle = SingleInstance::defaultTitle(QCoreApplication::applicationFilePath());
    MessageBoxes::setApplicationTitle(defaultTitle);
    SingleInstance instance(SingleInstance::instanceMutexName(defaultTitle));
    if (!instance.tryLock()) {
        instance.activateFirstInstance();
        return 0;
    }
    MessageBoxes::setApplicationTitle(QString::fromLatin1(KorvaneApplication::Title));
    QCoreApplication::setApplicationName(QString::fromLatin1(KorvaneApplication::Title));
    KorvaneApplication::setUpLook();
    instance.listen();

    Forms::create();
    QObject::connect(&instance, &SingleInstance::activationRequested, [] {
        // Bring forward whichever of our windows the user was working in.
        QWidget* w = QApplication::activeModalWidget();
        if (!w)
            w = forms().MainForm;
        if (w->isMinimized())
            w->showNormal();
        w->raise();
        w->activateWindow();
    });
    forms().MainForm->show();
    // The user's tables are made (or a newer shipped bank taken in) once the event loop runs, so a
    // failure shows in the error box.
    QTimer::singleShot(0, [] { TableDir::path(); });
    const int rc = app.exec();
    Forms::destroy();
    return rc;
}
