#pragma once

#include <QDialog>

class QProgressBar;

// The small window that shows the progress of assembling an exam set.
class TProgressForm : public QDialog {
    Q_OBJECT
public:
    explicit TProgressForm(QWidget* parent = nullptr);
    QProgressBar* ProgressBar1;

    // Shows the window without blocking and paints it once, so it is seen during assembly.
    void showProgress(int maximum);
    // Sets the position; repaints only when the visible bar would change.
    void setPosition(int position);

private:
    int m_lastPixel = -1;
};
