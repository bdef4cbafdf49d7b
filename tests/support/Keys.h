#pragma once
// Key presses as a keyboard makes them: through the window that has the keyboard, so that
// shortcuts, accelerators and the focus chain decide where each key goes.

#include <QApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <functional>

namespace Keys {

// The window that takes the keyboard now: an open menu, else the focus window.
inline QWindow* keyboardWindow()
{
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup->windowHandle();
    if (QWindow* w = QGuiApplication::focusWindow())
        return w;
    if (QWidget* active = QApplication::activeWindow())
        return active->windowHandle();
    return nullptr;
}

inline void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWindow* window = keyboardWindow();
    if (!window) {
        qWarning("No window takes the keyboard");
        return;
    }
    QTest::keyClick(window, key, modifiers);
}

inline void alt(Qt::Key key)
{
    press(key, Qt::AltModifier);
}

// Types printable text into whatever has the focus.
inline void type(const QString& text)
{
    for (const QChar c : text) {
        QWindow* window = keyboardWindow();
        if (!window)
            return;
        const char ch = c.toLatin1();
        QTest::keyClick(window, ch, c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier);
    }
}

// Alt pressed and let go on its own, as a user reaching for the menu bar does.
inline void altAlone()
{
    QWindow* window = keyboardWindow();
    if (!window)
        return;
    QTest::keyPress(window, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(window, Qt::Key_Alt, Qt::AltModifier);
}

// The widget that has the keyboard focus.
inline QWidget* focus()
{
    return QApplication::focusWidget();
}

// What the window manager does when the window above closes: `window` takes the keyboard again
// (the offscreen platform has no window manager to do it).
inline bool backTo(QWidget* window)
{
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        return false;
    // A window shown again after it was hidden with the keyboard is active for the platform
    // but not yet for the widgets.
    if (QApplication::activeWindow() != window)
        QApplication::setActiveWindow(window);
    return QApplication::activeWindow() == window;
}

// Runs `then` from the event loop of `window` once it is shown and takes the keyboard. A modal
// window runs a loop of its own; whatever a user does in it happens from inside that loop.
inline void whenActive(QWidget* window, const std::function<void()>& then, int timeoutMs = 10000)
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(20);
    QDeadlineTimer deadline(timeoutMs);
    QObject::connect(timer, &QTimer::timeout, qApp, [=] {
        const bool ready = window->isVisible() && QApplication::activeWindow() == window
            && !QApplication::activePopupWidget();
        if (!ready && !deadline.hasExpired())
            return;
        timer->stop();
        timer->deleteLater();
        if (ready)
            then();
        else
            qWarning("%s did not come up", qPrintable(window->objectName()));
    });
    timer->start();
}

// Runs `then` once a modal window that `match` accepts is up and takes the keyboard (for
// windows made on the spot, such as the message boxes).
inline void whenModal(const std::function<bool(QWidget*)>& match,
    const std::function<void(QWidget*)>& then, int timeoutMs = 10000)
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(20);
    QDeadlineTimer deadline(timeoutMs);
    QObject::connect(timer, &QTimer::timeout, qApp, [=] {
        QWidget* modal = QApplication::activeModalWidget();
        const bool ready = modal && match(modal) && QApplication::activeWindow() == modal;
        if (!ready && !deadline.hasExpired())
            return;
        timer->stop();
        timer->deleteLater();
        if (ready)
            then(modal);
        else
            qWarning("The modal window did not come up");
    });
    timer->start();
}

// A message box by its title ("Confirm", "Information", "Warning", "Error").
inline std::function<bool(QWidget*)> titled(const QString& title)
{
    return [title](QWidget* w) { return w->windowTitle() == title; };
}

} // namespace Keys
