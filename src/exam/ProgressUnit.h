#pragma once

#include "exam/Assembly.h"

#include <QDialog>

class QProgressBar;

// The small window that shows the progress of assembling an exam set.
class TProgressForm : public QDialog, public AssemblyProgress {
    Q_OBJECT
public:
    explicit TProgressForm(QWidget* parent = nullptr);
    QProgressBar* ProgressBar1;

    // Shows the window without blocking and paints it once, so it is seen during assembly.
    void showProgress(int maximum);
    // Sets the position. The bar is only touched when its filled part would grow by a pixel, so
    // a long assembly is not slowed down by painting for every record.
    void setPosition(int position) override;
    // The position last set, whether or not the bar shows it yet.
    int position() const { return m_position; }

    // What an assembly tells the window: shown at the start, closed at the end.
    void begin() override;
    void setMaximum(int maximum) override;
    void end() override;

private:
    int pixelOf(int position) const;
    int m_position = 0;
    int m_lastPixel = -1;
};
