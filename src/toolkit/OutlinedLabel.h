#pragma once

#include <QColor>
#include <QLabel>

// A label whose text is drawn with a dark outline and a drop shadow; still a QLabel, so its text
// is what screen readers read.
class OutlinedLabel : public QLabel {
    Q_OBJECT
public:
    explicit OutlinedLabel(const QString& text, QWidget* parent = nullptr);

    void setTextColor(const QColor& c) { m_textColor = c; update(); }
    QColor textColor() const { return m_textColor; }
    void setOutlined(bool on) { m_outlined = on; update(); }
    void setShadowOffset(int pixels) { m_shadow = pixels; update(); }
    int shadowOffset() const { return m_shadow; }
    void setShadowColor(const QColor& c) { m_shadowColor = c; update(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList wrappedLines(const QFontMetrics& fm, int width) const;

    QColor m_textColor = Qt::white;
    QColor m_shadowColor = QColor(0x40, 0x40, 0x40);
    bool m_outlined = true;
    int m_shadow = 1;
};
