#pragma once

#include <QFrame>
#include <vector>

// A panel that keeps children at fixed places like a window design: each child keeps its design
// rectangle, and a child anchored right (or bottom) keeps its distance to that edge instead.
class Panel : public QFrame {
    Q_OBJECT
public:
    enum Anchor { Left = 1, Top = 2, Right = 4, Bottom = 8, TopLeft = Left | Top };

    // designSize: the panel's size in the window design, from which right and bottom gaps follow.
    explicit Panel(QWidget* parent = nullptr, QSize designSize = {});

    void setDesignSize(QSize size) { m_design = size; }
    // Places w at rect (design coordinates) with the given anchors; w becomes a child.
    void place(QWidget* w, const QRect& rect, int anchors = TopLeft);
    void setBackground(const QColor& color);
    // Draws a line along the top (or bottom) edge, as the design's bevels do.
    void setEdgeLines(bool top, bool bottom);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Placed {
        QWidget* widget;
        QRect design;
        int anchors;
    };
    void apply(const Placed& p);
    std::vector<Placed> m_placed;
    QSize m_design;
    bool m_topLine = false;
    bool m_bottomLine = false;
};
