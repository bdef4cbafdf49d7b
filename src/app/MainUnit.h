#pragma once

#include <QWidget>

class QLabel;
class Panel;
class ShadeButton;
class QFrame;

// The start menu: the logo and three buttons that lead to the test window, the test sampler or
// out of the program.
class TMainForm : public QWidget {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);

    Panel* Panel1;
    QLabel* Image1;
    Panel* Panel3;
    QFrame* Shape1;
    ShadeButton* StartTestBtn;
    ShadeButton* SamplerBtn;
    ShadeButton* fcShapeBtn3;

public Q_SLOTS:
    void StartTestBtnClick();
    void SamplerBtnClick();
    void fcShapeBtn3Click();

private:
    void FormCreate();
};
