#pragma once

#include <QSpinBox>

// A whole-number field with a range that takes any typed text: a number outside the range gives
// the nearest bound, text that is not a whole number gives the minimum.
class SpinEdit : public QSpinBox {
    Q_OBJECT
public:
    explicit SpinEdit(QWidget* parent = nullptr);
    // The value the typed text stands for, within the range.
    int takenValue() const;
    static int valueOf(const QString& text, int minimum, int maximum);

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    int valueFromText(const QString& text) const override;
    void fixup(QString& input) const override;
};
