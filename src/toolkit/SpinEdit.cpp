/*
 * Makes a whole-number spin box that accepts any text: validate never rejects, and valueFromText
 * and fixup both turn text into a number through valueOf, which clamps to the range or falls back
 * to the minimum.
 */
#include "SpinEdit.h"

#include <QLineEdit>

SpinEdit::SpinEdit(QWidget* parent)
    : QSpinBox(parent)
{
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    setKeyboardTracking(false);
}

int SpinEdit::valueOf(const QString& text, int minimum, int maximum)
{
    bool ok = false;
    // Parsing as a 64-bit number lets text beyond int's range still clamp, e.g. "9999999999" in
    // 0..100 gives 100.
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok)
        return minimum;
    return int(std::clamp<qlonglong>(v, minimum, maximum));
}

int SpinEdit::takenValue() const
{
    return valueOf(lineEdit()->text(), minimum(), maximum());
}

QValidator::State SpinEdit::validate(QString&, int&) const
{
    return QValidator::Acceptable;
}

int SpinEdit::valueFromText(const QString& text) const
{
    return valueOf(text, minimum(), maximum());
}

void SpinEdit::fixup(QString& input) const
{
    input = QString::number(valueOf(input, minimum(), maximum()));
}
