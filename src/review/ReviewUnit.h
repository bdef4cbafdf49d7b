#pragma once

#include <QDialog>

// The items review list of the running exam.
class TReviewForm : public QDialog {
    Q_OBJECT
public:
    explicit TReviewForm(QWidget* parent = nullptr);
};
