#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The About box: logo, three lines about the product and an OK button.
class TAboutForm : public QDialog {
    Q_OBJECT
public:
    explicit TAboutForm(QWidget* parent = nullptr);

    QLabel* Image1;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QPushButton* OKButton;
};
