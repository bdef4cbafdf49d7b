#pragma once

#include <QDialog>

// The note window, where the user writes a note on the current item.
class TNoteForm : public QDialog {
    Q_OBJECT
public:
    explicit TNoteForm(QWidget* parent = nullptr);
};
