/*
 * Runs a nested event loop that keeps a window application-modal until it is hidden, and records
 * which windows are shown this way for isShowingModal().
 */
#include "Modal.h"

#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QSet>
#include <QWidget>

namespace {
QSet<const QWidget*> g_modal;

// Ends the local loop when the window hides.
class HideWatcher : public QObject {
public:
    HideWatcher(QEventLoop* loop)
        : m_loop(loop)
    {
    }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // A Hide event that leaves the window visible does not end the loop; only a real hide or
        // close does.
        if (e->type() == QEvent::Hide && o->isWidgetType()
            && !static_cast<QWidget*>(o)->isVisible())
            m_loop->quit();
        return false;
    }

private:
    QEventLoop* m_loop;
};
} // namespace

namespace Modal {
void showModal(QWidget* window)
{
    QEventLoop loop;
    HideWatcher watcher(&loop);
    QPointer<QWidget> guard(window);
    window->installEventFilter(&watcher);
    window->setWindowModality(Qt::ApplicationModal);
    g_modal.insert(window);
    window->show();
    window->raise();
    window->activateWindow();
    // A window that hid itself during show() would never quit the loop, so the loop is not
    // started.
    if (window->isVisible())
        loop.exec(QEventLoop::DialogExec);
    g_modal.remove(window);
    // The window may have been deleted while the loop ran; QPointer then becomes null and this
    // cleanup is skipped.
    if (guard) {
        guard->removeEventFilter(&watcher);
        guard->setWindowModality(Qt::NonModal);
    }
}

bool isShowingModal(const QWidget* window) { return g_modal.contains(window); }
} // namespace Modal
