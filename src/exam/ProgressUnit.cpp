#include "ProgressUnit.h"

#include "app/Forms.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

TProgressForm::TProgressForm(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
{
    Forms::recordCreation("TProgressForm");
    setObjectName(QStringLiteral("ProgressForm"));
    setWindowTitle(QStringLiteral("Randomizing question set..."));
    // A client area of 231 x 15 inside a 1-pixel border.
    setFixedSize(233, 17);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setAccessibleName(windowTitle());
    layout->addWidget(ProgressBar1);
}

void TProgressForm::showProgress(int maximum)
{
    begin();
    setMaximum(maximum);
}

void TProgressForm::begin()
{
    m_position = 0;
    m_lastPixel = -1;
    ProgressBar1->setValue(0);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    // Lets the window appear before the assembly keeps the thread busy; no user input is taken.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TProgressForm::setMaximum(int maximum)
{
    ProgressBar1->setRange(0, std::max(0, maximum));
    ProgressBar1->setValue(0);
    m_position = 0;
    m_lastPixel = pixelOf(0);
    if (isVisible())
        ProgressBar1->repaint();
}

int TProgressForm::pixelOf(int position) const
{
    const int max = std::max(1, ProgressBar1->maximum());
    return int(qint64(position) * ProgressBar1->width() / max);
}

void TProgressForm::setPosition(int position)
{
    m_position = position;
    const int pixel = pixelOf(position);
    if (pixel == m_lastPixel)
        return;
    m_lastPixel = pixel;
    // Paints at once (the thread stays busy) when the change is visible in the bar's style.
    ProgressBar1->setValue(position);
}

void TProgressForm::end()
{
    ProgressBar1->setValue(m_position);
    hide();
}
