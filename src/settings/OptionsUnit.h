#pragma once

#include <QDialog>

// The options dialog: fonts, buttons, timer and calculator path.
class TOptionsForm : public QDialog {
    Q_OBJECT
public:
    explicit TOptionsForm(QWidget* parent = nullptr);
};
