/*
 * Collects the keyboard accelerators of a window, finds the clashes among them, prepares windows
 * for keyboard users, and checks text colours for contrast. accelerators walks the window's own
 * widgets and menus into Entry records, each marked live when it can fire now; clashes groups live
 * entries by key, and describe turns the groups into text. prepareWindow attaches one WindowKeys
 * per window. It watches every widget, including ones added later, draws stronger focus marks, and
 * removes the underline from a menu title whose letter a shown control also uses. The colour
 * functions compute luminance and contrast, raise a palette's contrast, and list the contrast of
 * each shown text.
 */
#include "Accel.h"

#include "toolkit/BarChart.h"
#include "toolkit/OutlinedLabel.h"
#include "toolkit/ShadeButton.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QChildEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cmath>

namespace Accel {

namespace {

    // A label that has this property is answered by QuietLabelAccessible, and the property holds
    // the name it announces.
    const char* const QuietNameProperty = "korvaneQuietName";

    // The caption without the '&' that marks its underlined letter ("&&" stays a written '&').
    QString withoutMnemonic(const QString& text)
    {
        QString out;
        out.reserve(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            // Example: "Sa&ve && Close" gives "Save && Close". A final lone '&' fails the length
            // test and is kept as written.
            if (text.at(i) == QLatin1Char('&') && i + 1 < text.size()) {
                if (text.at(i + 1) == QLatin1Char('&')) {
                    out += QStringLiteral("&&");
                    ++i;
                }
                continue;
            }
            out += text.at(i);
        }
        return out;
    }

    // The caption as shown on screen, with a doubled '&' turned into one: "Save && Close" becomes
    // "Save & Close".
    QString plain(const QString& text)
    {
        return withoutMnemonic(text).replace(QStringLiteral("&&"), QStringLiteral("&"));
    }

    // The window itself counts as shown without a visibility test. A widget of another top-level
    // window never counts, and a disabled widget is not shown.
    bool shownIn(const QWidget* w, const QWidget* window)
    {
        return w->window() == window && (w == window || w->isVisibleTo(window)) && w->isEnabled();
    }

    // An item's letter carries its scope, the path of titles such as "File > Export", because
    // letters clash only within one open menu. Shortcuts get no scope since they work from the
    // whole window. Liveness passes down, so an item under a hidden or disabled item is not live.
    void addMenuItems(QList<Entry>& out, const QMenu* menu, const QString& scope, bool menuLive)
    {
        for (QAction* a : menu->actions()) {
            if (a->isSeparator())
                continue;
            const bool live = menuLive && a->isVisible() && a->isEnabled();
            const QKeySequence key = QKeySequence::mnemonic(a->text());
            if (!key.isEmpty())
                out.append({ key, Entry::MenuItem, a, a->text(), scope, live });
            for (const QKeySequence& s : a->shortcuts())
                out.append({ s, Entry::Shortcut, a, a->text(), QString(), live });
            if (QMenu* sub = a->menu())
                addMenuItems(out, sub, scope + QStringLiteral(" > ") + plain(a->text()), live);
        }
    }

    // Where the window's own widgets are, children first.
    QList<QWidget*> widgetsOf(const QWidget* window)
    {
        // The window itself comes first. Descendants that belong to another top-level window, such
        // as a child dialog, are left out.
        QList<QWidget*> out;
        out.append(const_cast<QWidget*>(window));
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (w->window() == window)
                out.append(w);
        }
        return out;
    }

    // The accessible interface of a label whose text changes too often to announce: it answers
    // with the current text whenever asked, and the label sends no change (its accessible name
    // is set, so the label announces no text change).
    class QuietLabelAccessible : public QAccessibleWidget {
    public:
        explicit QuietLabelAccessible(QLabel* label)
            : QAccessibleWidget(label, QAccessible::StaticText)
        {
        }
        QString text(QAccessible::Text t) const override
        {
            const auto* label = static_cast<const QLabel*>(object());
            // Example: name "Time left" and text "4:12" read "Time left: 4:12"; empty text reads
            // the name alone.
            if (t == QAccessible::Name) {
                const QString name = label->property(QuietNameProperty).toString();
                const QString now = label->text();
                return now.isEmpty() ? name : name + QStringLiteral(": ") + now;
            }
            return QAccessibleWidget::text(t);
        }
    };

    // Returns null for every object not marked by setQuietLabel, so those objects get their usual
    // interfaces.
    QAccessibleInterface* quietLabelFactory(const QString&, QObject* object)
    {
        if (auto* label = qobject_cast<QLabel*>(object)) {
            if (label->property(QuietNameProperty).isValid())
                return new QuietLabelAccessible(label);
        }
        return nullptr;
    }

    // Draws a plain frame round the current entry of a list that has the focus: the style's own
    // mark of it is too faint to find.
    class FocusFrameDelegate : public QStyledItemDelegate {
    public:
        using QStyledItemDelegate::QStyledItemDelegate;
        void paint(QPainter* painter, const QStyleOptionViewItem& option,
            const QModelIndex& index) const override
        {
            QStyledItemDelegate::paint(painter, option, index);
            if (!(option.state & QStyle::State_HasFocus))
                return;
            painter->save();
            const bool selected = option.state & QStyle::State_Selected;
            painter->setPen(
                QPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text), 1,
                    Qt::DotLine));
            painter->setBrush(Qt::NoBrush);
            // The half-pixel inset puts the 1-pixel dotted line on pixel centres inside the item.
            // Its colour follows the selection so it shows against the highlight.
            painter->drawRect(QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5));
            painter->restore();
        }
    };

    // Keeps one window ready for keyboard users; see prepareWindow.
    class WindowKeys : public QObject {
    public:
        // Parented to the window, it is destroyed with it. Only a menu bar that is a direct child
        // of a main window gets F10 and title handling.
        explicit WindowKeys(QWidget* window)
            : QObject(window)
            , m_window(window)
        {
            setObjectName(QStringLiteral("KorvaneWindowKeys"));
            if (auto* main = qobject_cast<QMainWindow*>(window))
                m_bar = main->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
            if (m_bar) {
                // F10 reaches the menu bar as on other desktops; Alt alone does by the style.
                auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), window);
                f10->setObjectName(QStringLiteral("MenuBarF10"));
                connect(f10, &QShortcut::activated, this, &WindowKeys::openMenuBar);
            }
            watch(window);
            // m_pending starts true, so titlesChanged queues nothing during setup. The constructor
            // then runs one update itself.
            m_pending = false;
            updateTitles();
        }

    protected:
        // It returns false except in the focus paint case, so the watched widgets still receive
        // their events.
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            switch (event->type()) {
            case QEvent::ChildAdded: {
                QObject* child = static_cast<QChildEvent*>(event)->child();
                // Widgets added after prepareWindow are watched as they arrive.
                if (child->isWidgetType())
                    watch(static_cast<QWidget*>(child));
                break;
            }
            case QEvent::Show:
            case QEvent::Hide:
            case QEvent::EnabledChange:
                if (watched == m_window && event->type() == QEvent::Show)
                    showFocus();
                // Showing, hiding or enabling a control can make its letter live or not, so the
                // titles are recomputed.
                titlesChanged();
                break;
            case QEvent::WindowActivate:
            case QEvent::FocusIn:
                showFocus();
                break;
            case QEvent::Paint:
                // A check box or radio button with the focus gets a frame round its box and
                // letter: the style's own mark of it is too faint to find.
                if ((qobject_cast<QCheckBox*>(watched) || qobject_cast<QRadioButton*>(watched))
                    && static_cast<QWidget*>(watched)->hasFocus()) {
                    auto* box = static_cast<QWidget*>(watched);
                    // The widget paints itself first through its own event(), then the frame is
                    // drawn on top. Returning true keeps the widget from painting a second time.
                    static_cast<QObject*>(box)->event(event);
                    QPainter p(box);
                    p.setPen(QPen(box->palette().color(QPalette::WindowText), 1, Qt::DotLine));
                    p.drawRect(QRectF(box->rect()).adjusted(0.5, 0.5, -0.5, -0.5));
                    return true;
                }
                break;
            case QEvent::ShortcutOverride:
                // The letter is about to be looked up: the titles must be right this moment. The
                // event goes to the focus first, then up through its parents; once is enough.
                if ((static_cast<QKeyEvent*>(event)->modifiers() & Qt::AltModifier)
                    && (watched == QApplication::focusWidget()
                        || (!QApplication::focusWidget() && watched == m_window)))
                    updateTitles();
                break;
            default:
                break;
            }
            return false;
        }

    private:
        void watch(QWidget* w)
        {
            if (w != m_window && w->isWindow())
                return; // a window of its own is prepared on its own
            w->installEventFilter(this);
            // Only a view whose delegate is exactly QStyledItemDelegate gets the framing delegate.
            // The metaObject comparison leaves any subclassed delegate in place.
            if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
                QAbstractItemDelegate* d = view->itemDelegate();
                if (d && d->metaObject() == &QStyledItemDelegate::staticMetaObject)
                    view->setItemDelegate(new FocusFrameDelegate(view));
            }
            // Recursion covers the children already present. ChildAdded covers later ones.
            for (QObject* child : w->children()) {
                if (child->isWidgetType())
                    watch(static_cast<QWidget*>(child));
            }
        }

        void showFocus()
        {
            // The style draws the focus only after a keyboard move; draw it always.
            m_window->setAttribute(Qt::WA_KeyboardFocusChange, true);
        }

        void titlesChanged()
        {
            // Many show, hide or enable events in one pass of the event loop lead to a single
            // update at the next pass.
            if (!m_bar || m_pending)
                return;
            m_pending = true;
            QTimer::singleShot(0, this, [this] {
                m_pending = false;
                updateTitles();
            });
        }

        // Each menu title keeps its underlined letter unless a shown control carries it too.
        void updateTitles()
        {
            // Only live buttons, labels, tabs, group boxes and shortcuts take a letter; titles and
            // items never take one from a title. m_design keeps each title's caption with its '&'.
            // For example, with a design of "&File" and a shown button "&Find" holding Alt+F, the
            // title shows "File", and "&File" returns once the button hides.
            if (!m_bar)
                return;
            QList<QKeySequence> taken;
            for (const Entry& e : accelerators(m_window)) {
                if (e.live && e.kind != Entry::MenuTitle && e.kind != Entry::MenuItem)
                    taken.append(e.key);
            }
            for (QAction* a : m_bar->actions()) {
                QString design = m_design.value(a);
                const QString now = a->text();
                // A title set anew from outside is the new design.
                if (design.isEmpty() || (now != design && now != withoutMnemonic(design))) {
                    design = now;
                    m_design.insert(a, design);
                }
                // mnemonic gives Alt plus the letter for a title as for a control, so the keys
                // compare directly.
                const bool yield = taken.contains(QKeySequence::mnemonic(design));
                const QString wanted = yield ? withoutMnemonic(design) : design;
                if (now != wanted)
                    a->setText(wanted);
            }
        }

        void openMenuBar()
        {
            // Opens the first visible, enabled title that is not a separator; nothing happens when
            // there is none.
            for (QAction* a : m_bar->actions()) {
                if (a->isVisible() && a->isEnabled() && !a->isSeparator()) {
                    m_bar->setActiveAction(a);
                    return;
                }
            }
        }

        QWidget* m_window;
        QMenuBar* m_bar = nullptr;
        QHash<QAction*, QString> m_design;
        // Caption per menu title with its '&', as first seen or as last set from outside.
        bool m_pending = true;
    };

    // The result is always opaque. For example, red (1, 0, 0) at alpha 0.5 over white gives (1,
    // 0.5, 0.5).
    QColor opaque(const QColor& c, const QColor& behind)
    {
        if (c.alpha() == 255)
            return c;
        const double a = c.alphaF();
        return QColor::fromRgbF(float(c.redF() * a + behind.redF() * (1 - a)),
            float(c.greenF() * a + behind.greenF() * (1 - a)),
            float(c.blueF() * a + behind.blueF() * (1 - a)));
    }

    // The colour a widget's text stands on: the nearest widget that fills its background, or
    // the window's face colour.
    QColor backgroundOf(const QWidget* w)
    {
        // A chart's own valid background comes before any palette colour. The walk stops at the
        // first widget that fills its background, or at the window.
        for (const QWidget* p = w; p; p = p->parentWidget()) {
            if (const auto* chart = qobject_cast<const BarChart*>(p)) {
                if (chart->model().background.isValid())
                    return chart->model().background;
            }
            if (p->autoFillBackground() || p->isWindow())
                return p->palette().color(p->backgroundRole());
        }
        return w->palette().color(QPalette::Window);
    }

    void addColours(QList<TextColours>& out, QWidget* w, const QString& what, const QString& text,
        const QColor& fg, const QColor& bg)
    {
        if (text.trimmed().isEmpty())
            return;
        // The background is blended over white, then the text over that background, so the ratio
        // compares the colours actually seen. Blank text adds nothing.
        const QColor back = opaque(bg, Qt::white);
        const QColor front = opaque(fg, back);
        out.append({ w, what, text, front, back, contrastRatio(front, back) });
    }

} // namespace

QList<Entry> accelerators(const QWidget* window)
{
    // Entries are listed for hidden widgets too, with live false, so callers decide which to
    // count.
    QList<Entry> out;
    if (!window)
        return out;
    for (QWidget* w : widgetsOf(window)) {
        const bool live = shownIn(w, window);
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            const QKeySequence key = QKeySequence::mnemonic(b->text());
            if (!key.isEmpty())
                out.append({ key, Entry::Button, b, b->text(), QString(), live });
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            const QKeySequence key = QKeySequence::mnemonic(l->text());
            // A label's letter is recorded only when it has a buddy.
            if (l->buddy() && !key.isEmpty())
                out.append({ key, Entry::Label, l, l->text(), QString(), live });
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            const QKeySequence key = QKeySequence::mnemonic(g->title());
            if (!key.isEmpty())
                out.append({ key, Entry::GroupBox, g, g->title(), QString(), live });
        } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i) {
                const QKeySequence key = QKeySequence::mnemonic(tabs->tabText(i));
                if (!key.isEmpty())
                    out.append({ key, Entry::Tab, tabs, tabs->tabText(i), QString(),
                        live && tabs->isTabEnabled(i) && tabs->isTabVisible(i) });
            }
        } else if (auto* bar = qobject_cast<QMenuBar*>(w)) {
            for (QAction* a : bar->actions()) {
                if (a->isSeparator())
                    continue;
                // A title is live when its bar is shown and the title is visible, even if it is
                // disabled.
                const QKeySequence key = QKeySequence::mnemonic(a->text());
                // The bar takes the letter of a disabled title too.
                if (!key.isEmpty())
                    out.append(
                        { key, Entry::MenuTitle, a, a->text(), QString(), live && a->isVisible() });
                if (QMenu* menu = a->menu())
                    addMenuItems(out, menu, plain(a->text()), live && a->isVisible());
            }
        }
        for (QAction* a : w->actions()) {
            // A menu bar's actions were already gathered above as titles and items.
            if (qobject_cast<QMenuBar*>(w) || qobject_cast<QMenu*>(w))
                continue;
            for (const QKeySequence& s : a->shortcuts())
                out.append({ s, Entry::Shortcut, a, a->text(), QString(),
                    live && a->isVisible() && a->isEnabled() });
        }
        // Direct children only, so each QShortcut is counted once, under its own parent. It is
        // named by its object name, such as "MenuBarF10".
        for (QShortcut* s : w->findChildren<QShortcut*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!s->key().isEmpty())
                out.append({ s->key(), Entry::Shortcut, s, s->objectName(), QString(),
                    live && s->isEnabled() });
        }
    }
    return out;
}

QList<QList<Entry>> clashes(const QWidget* window)
{
    QList<QList<Entry>> groups;
    QList<Entry> live;
    for (const Entry& e : accelerators(window)) {
        if (e.live)
            live.append(e);
    }
    // used marks entries that already joined a group, so each entry appears in at most one group.
    QList<bool> used(live.size(), false);
    for (qsizetype i = 0; i < live.size(); ++i) {
        if (used[i])
            continue;
        QList<Entry> group { live[i] };
        // Menu items clash only with items of the same scope. All other kinds clash with one
        // another across kinds. For example, a live button "&Save" and a labelled "&Size" form one
        // Alt+S group of two.
        const bool inMenu = live[i].kind == Entry::MenuItem;
        for (qsizetype j = i + 1; j < live.size(); ++j) {
            const bool otherInMenu = live[j].kind == Entry::MenuItem;
            if (used[j] || live[j].key != live[i].key || inMenu != otherInMenu)
                continue;
            if (inMenu && live[j].scope != live[i].scope)
                continue;
            used[j] = true;
            group.append(live[j]);
        }
        if (group.size() > 1)
            groups.append(group);
    }
    return groups;
}

QString describe(const QList<QList<Entry>>& groups)
{
    // kinds[e.kind] reads this list by the kind's value, so its order must follow Entry's kinds.
    static const char* const kinds[]
        = { "button", "label", "group box", "tab", "menu title", "menu item", "shortcut" };
    QStringList lines;
    for (const QList<Entry>& group : groups) {
        QStringList parts;
        for (const Entry& e : group) {
            QString part
                = QLatin1String(kinds[e.kind]) + QStringLiteral(" \"") + e.text + QLatin1Char('"');
            if (!e.scope.isEmpty())
                part += QStringLiteral(" in ") + e.scope;
            parts << part;
        }
        // Example line: Alt+S: button "&Save" / label "&Size".
        lines << group.first().key.toString(QKeySequence::PortableText) + QStringLiteral(": ")
                + parts.join(QStringLiteral(" / "));
    }
    return lines.join(QLatin1Char('\n'));
}

void prepareWindow(QWidget* window)
{
    // A null window is ignored. A second call finds the existing helper by its object name and
    // does nothing.
    if (!window
        || window->findChild<QObject*>(
            QStringLiteral("KorvaneWindowKeys"), Qt::FindDirectChildrenOnly))
        return;
    new WindowKeys(window);
}

void setQuietLabel(QLabel* label, const QString& name)
{
    // The factory is installed once per process, on the first call.
    static const bool installed = [] {
        QAccessible::installFactory(quietLabelFactory);
        return true;
    }();
    Q_UNUSED(installed)
    label->setProperty(QuietNameProperty, name);
    // With a name of its own a label announces no change of its text.
    label->setAccessibleName(name);
}

double relativeLuminance(const QColor& color)
{
    // Each sRGB channel is linearised, then weighted, so black gives 0 and white gives 1.
    auto channel
        = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const QColor c = color.toRgb();
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // The ratio runs from 1 to 21, and the argument order does not matter: white on black gives (1
    // + 0.05) / (0 + 0.05) = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QPalette readablePalette(const QPalette& palette)
{
    // Only the background role of each pair changes; the text colours are kept.
    static const std::pair<QPalette::ColorRole, QPalette::ColorRole> pairs[] = {
        { QPalette::HighlightedText, QPalette::Highlight }, { QPalette::Text, QPalette::Base },
        { QPalette::Text, QPalette::AlternateBase }, { QPalette::WindowText, QPalette::Window },
        { QPalette::ButtonText, QPalette::Button }, { QPalette::ToolTipText, QPalette::ToolTipBase }
    };
    QPalette out = palette;
    // The Active and Inactive groups are raised. Disabled colours are left as they are.
    for (const QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive }) {
        for (const auto& [textRole, backRole] : pairs) {
            const QColor text = out.color(group, textRole);
            QColor back = out.color(group, backRole);
            if (contrastRatio(text, back) >= 4.5)
                continue;
            // A text brighter than its background gets a darker background, and a darker text gets
            // a lighter one.
            const bool darken = relativeLuminance(text) > relativeLuminance(back);
            float h, sat, light, alpha;
            back.getHslF(&h, &sat, &light, &alpha);
            // Lightness moves 0.01 per step for at most 100 steps, clamped to 0..1. The loop stops
            // at a ratio of 4.5 even if the clamp is reached first.
            for (int step = 0; step < 100 && contrastRatio(text, back) < 4.5; ++step) {
                light = std::clamp(light + (darken ? -0.01f : 0.01f), 0.0f, 1.0f);
                back = QColor::fromHslF(h, sat, light, alpha);
            }
            out.setColor(group, backRole, back);
        }
    }
    return out;
}

QList<TextColours> textContrasts(const QWidget* window)
{
    QList<TextColours> out;
    if (!window)
        return out;
    for (QWidget* w : widgetsOf(window)) {
        // The window itself and anything not shown are skipped.
        if (!shownIn(w, window) || w == window)
            continue;
        // The class name stands in when the widget has no object name.
        const QString name = w->objectName().isEmpty()
            ? QString::fromLatin1(w->metaObject()->className())
            : w->objectName();
        const QPalette& pal = w->palette();
        if (auto* chart = qobject_cast<BarChart*>(w)) {
            const BarChartModel& m = chart->model();
            const QColor bg = backgroundOf(chart);
            if (!m.title.trimmed().isEmpty())
                addColours(out, w, name + QStringLiteral(" title"), m.title, m.titleColor,
                    m.titleBackground.isValid() ? m.titleBackground : bg);
            for (const ChartBar& bar : m.bars)
                addColours(out, w, name + QStringLiteral(" axis"), bar.label, m.axisColor, bg);
        } else if (auto* shaded = qobject_cast<ShadeButton*>(w)) {
            // A shade button's text is measured as white on the button's colour.
            addColours(out, w, name, plain(shaded->text()), Qt::white, shaded->color());
        } else if (auto* outlined = qobject_cast<OutlinedLabel*>(w)) {
            addColours(out, w, name, outlined->text(), outlined->textColor(), backgroundOf(w));
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            // A label showing a pixmap has no text to check.
            if (label->pixmap().isNull())
                addColours(out, w, name, plain(label->text()), pal.color(label->foregroundRole()),
                    backgroundOf(w));
        } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            auto* b = static_cast<QAbstractButton*>(w);
            addColours(
                out, w, name, plain(b->text()), pal.color(QPalette::WindowText), backgroundOf(w));
        } else if (auto* push = qobject_cast<QPushButton*>(w)) {
            // A flat button shows its parent's background; other buttons use the button colour.
            addColours(out, w, name, plain(push->text()), pal.color(QPalette::ButtonText),
                push->isFlat() ? backgroundOf(w) : pal.color(QPalette::Button));
        } else if (auto* tool = qobject_cast<QToolButton*>(w)) {
            // Icon-only tool buttons show no text.
            if (tool->toolButtonStyle() != Qt::ToolButtonIconOnly)
                addColours(out, w, name, plain(tool->text()), pal.color(QPalette::ButtonText),
                    tool->autoRaise() ? backgroundOf(w) : pal.color(QPalette::Button));
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            addColours(out, w, name, plain(group->title()), pal.color(QPalette::WindowText),
                backgroundOf(w));
        } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                addColours(out, w, name + QStringLiteral(" tab"), plain(tabs->tabText(i)),
                    pal.color(QPalette::WindowText), pal.color(QPalette::Window));
        } else if (auto* bar = qobject_cast<QMenuBar*>(w)) {
            for (QAction* a : bar->actions())
                addColours(out, w, name + QStringLiteral(" title"), plain(a->text()),
                    pal.color(QPalette::ButtonText), pal.color(QPalette::Window));
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            // An empty field is checked with a sample word, so its colours are measured even
            // without text. Other editors below always use a sample.
            addColours(out, w, name, edit->text().isEmpty() ? QStringLiteral("text") : edit->text(),
                pal.color(QPalette::Text), pal.color(QPalette::Base));
        } else if (qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QTextEdit*>(w)
            || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QComboBox*>(w)) {
            addColours(out, w, name, QStringLiteral("text"), pal.color(QPalette::Text),
                pal.color(QPalette::Base));
        } else if (auto* progress = qobject_cast<QProgressBar*>(w)) {
            // The same text is checked over the unfilled part and over the filled part.
            if (progress->isTextVisible()) {
                addColours(out, w, name, progress->text(), pal.color(QPalette::Text),
                    pal.color(QPalette::Base));
                addColours(out, w, name + QStringLiteral(" done"), progress->text(),
                    pal.color(QPalette::HighlightedText), pal.color(QPalette::Highlight));
            }
        } else if (qobject_cast<QAbstractItemView*>(w)) {
            // Views are checked for their ordinary entries and for their selected entries.
            addColours(out, w, name, QStringLiteral("entries"), pal.color(QPalette::Text),
                pal.color(QPalette::Base));
            addColours(out, w, name + QStringLiteral(" selected"), QStringLiteral("entries"),
                pal.color(QPalette::HighlightedText), pal.color(QPalette::Highlight));
        }
    }
    return out;
}

} // namespace Accel
