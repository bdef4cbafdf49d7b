#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class SpinEdit;

// The exam start dialog: the examinee's name, the time limit and, for a random exam, the number
// of questions. One instance, reused, so its fields keep what the user typed last.
class TNameForm : public QDialog {
    Q_OBJECT
public:
    explicit TNameForm(QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* Label3;
    QLineEdit* NameEdit;
    QLabel* Label2;
    SpinEdit* SpinEdit1;
    QLabel* Label4;
    SpinEdit* SpinEdit2;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

    void FormActivate();
    void BitBtn1Click();
    // Enables or greys the question-count field.
    void setCountEnabled(bool enabled);

protected:
    void showEvent(QShowEvent* event) override;
    // The date line is renewed whenever the dialog becomes the active window.
    void changeEvent(QEvent* event) override;
};
