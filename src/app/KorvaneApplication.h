#pragma once

#include <QApplication>

// The application object: any error that escapes an event handler ends that handler and is shown
// in the application's error box.
class KorvaneApplication : public QApplication {
    Q_OBJECT
public:
    KorvaneApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    static constexpr const char* Title = "Korvane 4.0";
    // Font substitutes and the program's look; used by the program and the tests alike.
    static void setUpLook();
};
