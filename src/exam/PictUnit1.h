#pragma once

#include <QDialog>

class QLabel;
class QScrollArea;
class QScreen;

// What the two exhibit windows share: a picture in Image1 at 0,0, the window's client area sized
// to it, centred the first time it is shown and left where it was after that. A picture larger
// than the screen's free area makes a window no larger than that area, which scrolls the
// picture, so that its title bar and close box stay on the screen.
class ExhibitForm : public QDialog {
    Q_OBJECT
public:
    // Loads the picture file into Image1, fits the window to it and shows the window modally
    // until the user closes it. A file that cannot be loaded throws AppError before anything
    // changes: the window is not shown and keeps its picture, size and place.
    void showPicture(const QString& fileName);

    // Puts a loaded picture into Image1 and fits the window to it, without showing it.
    void setPicture(const QPixmap& picture);

    QLabel* Image1;
    // Holds Image1; its scroll bars appear only for a picture larger than the screen.
    QScrollArea* ScrollBox;

protected:
    // Where the window is centred the first time it is shown.
    enum class FirstPlace { Desktop, Screen };
    ExhibitForm(const QString& caption, bool resizable, FirstPlace firstPlace, QWidget* parent);

    void resizeEvent(QResizeEvent* event) override;

private:
    QScreen* targetScreen() const;
    QRect freeArea(bool forCentring) const;
    QSize frameExtent() const;

    bool m_resizable;
    FirstPlace m_firstPlace;
    bool m_placed = false;
};

// Exhibit 1: a fixed window sized to its picture, centred on the desktop the first time.
class TPict1Form : public ExhibitForm {
    Q_OBJECT
public:
    explicit TPict1Form(QWidget* parent = nullptr);
};
