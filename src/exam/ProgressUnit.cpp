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
    setFixedSize(233, 17);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setAccessibleName(windowTitle());
    layout->addWidget(ProgressBar1);
}

void TProgressForm::showProgress(int maximum)
{
    ProgressBar1->setRange(0, std::max(0, maximum));
    ProgressBar1->setValue(0);
    m_lastPixel = -1;
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TProgressForm::setPosition(int position)
{
    ProgressBar1->setValue(position);
    const int max = std::max(1, ProgressBar1->maximum());
    const int pixel = int(qint64(position) * ProgressBar1->width() / max);
    if (pixel != m_lastPixel && isVisible()) {
        m_lastPixel = pixel;
        ProgressBar1->repaint();
    }
}
