#pragma once

#include <QDialog>

class QLabel;

// Exhibit 2: a resizable window sized to its picture.
class TPict2Form : public QDialog {
    Q_OBJECT
public:
    explicit TPict2Form(QWidget* parent = nullptr);
    QLabel* Image1;
};
