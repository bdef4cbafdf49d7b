#pragma once

#include <QDialog>

class QLabel;

// Exhibit 1: a fixed window sized to its picture.
class TPict1Form : public QDialog {
    Q_OBJECT
public:
    explicit TPict1Form(QWidget* parent = nullptr);
    QLabel* Image1;
};
