#pragma once

#include "review/ReviewList.h"

#include <QDialog>
#include <QIcon>
#include <QPoint>

class Panel;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTimer;

// The items review list of the running exam: every item with its number, the letters chosen and
// a status picture; the user jumps to any item from here.
class TReviewForm : public QDialog {
    Q_OBJECT
public:
    explicit TReviewForm(QWidget* parent = nullptr);

    Panel* Panel1; // holds the two legend rows
    Panel* Panel5; // the legend while the exam runs
    Panel* Panel4; // the legend when the answers are shown
    Panel* Panel3; // holds the list
    QListWidget* ListView1;
    Panel* Panel2; // holds the buttons
    QPushButton* BitBtn2; // "&Go to the selected question"
    QPushButton* BitBtn1; // "&Return"

    // The four status pictures (ReviewList::Status), drawn on a white square with a grey frame,
    // 16 x 16 and sharp at any screen scale.
    static QIcon statusIcon(int index);
    static QImage statusImage(int index, qreal scale);

    // Empties the list and fills it with the entries; the legend of the mode is the one shown.
    enum Legend { ProgressLegend, ResultLegend };
    void fill(const QList<ReviewList::Entry>& entries, Legend legend);

    void ListView1SelectItem();
    void BitBtn2Click();
    void ListView1DblClick();
    void BitBtn1Click();
    void FormClose();

    // How long the mouse pointer rests on an entry before the entry is selected.
    static constexpr int HoverTime = 400; // milliseconds

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void hoverRested();

    QIcon m_icons[4];
    QTimer* m_hoverTimer;
    QPoint m_hoverPos;
};
