#pragma once

#include <QAbstractButton>
#include <QColor>

// A shaded push button in a rounded-rectangle or round shape, white caption on a base colour
// whose four shade colours follow from the base colour.
class ShadeButton : public QAbstractButton {
    Q_OBJECT
public:
    enum Shape { RoundRect, Ellipse };
    struct Shades {
        QColor light; // halfway to white
        QColor highlight; // three quarters of the way to white
        QColor shadow; // half the components
        QColor darkest; // a quarter of the components
    };
    static Shades shadesOf(const QColor& base);

    explicit ShadeButton(const QString& caption, const QColor& base, QWidget* parent = nullptr);

    void setColor(const QColor& base);
    QColor color() const { return m_base; }
    Shades shades() const { return shadesOf(m_base); }
    void setShape(Shape shape);
    Shape shape() const { return m_shape; }
    void setCornerBias(int bias) { m_cornerBias = bias; update(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QColor m_base;
    Shape m_shape = RoundRect;
    int m_cornerBias = 15;
    bool m_hover = false;
};
