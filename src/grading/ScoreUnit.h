#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The score window: the total and section results of a graded exam, and the ways on from there.
class TScoreForm : public QDialog {
    Q_OBJECT
public:
    explicit TScoreForm(QWidget* parent = nullptr);

    QLabel* TotalLabel;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QPushButton* BitBtn3;
};
