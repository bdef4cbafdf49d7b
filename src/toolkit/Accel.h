#pragma once

#include <QColor>
#include <QKeySequence>
#include <QList>
#include <QPalette>
#include <QPointer>
#include <QString>

class QLabel;
class QWidget;

// Keyboard and screen-reader support shared by the windows: the list of a window's accelerators,
// the rule that a visible control keeps its underlined letter against the menu bar, a focus that
// is always drawn, labels whose changing text stays quiet for screen readers, and the contrast of
// text against its background.
namespace Accel {

// One keyboard accelerator of a window.
struct Entry {
    enum Kind {
        Button, // a button's underlined letter
        Label, // a label's underlined letter, which moves the focus to its buddy
        GroupBox, // a group box title's underlined letter
        Tab, // a tab's underlined letter
        MenuTitle, // a menu bar title's underlined letter: opens its menu
        MenuItem, // a menu item's underlined letter: acts only while its menu is open
        Shortcut, // an explicit key (F10, a menu item's shortcut)
    };
    QKeySequence key;
    Kind kind = Button;
    QPointer<QObject> owner; // the widget, or the action of a menu title or menu item
    QString text; // the caption as written, with its '&'
    QString scope; // for menu items: the menu's title without '&'; empty for the window
    bool live = false; // the key acts now: its owner is shown and enabled in its window
};

// Every accelerator of the window: its controls' underlined letters, its menu bar's titles, the
// items of its menus and its shortcuts; shown or not.
QList<Entry> accelerators(const QWidget* window);
// Groups of accelerators that share a key and would act at the same time: live window-wide
// entries with the same key, or items of one menu with the same letter. Empty when every key does
// exactly one thing.
QList<QList<Entry>> clashes(const QWidget* window);
// "Alt+F: button "&f." / menu title "&File"", one line per group, for test messages.
QString describe(const QList<QList<Entry>>& groups);

// Readies a window for keyboard users: the focus is drawn whenever a control has it; a main
// window's menu bar gives way to its visible controls (a title whose underlined letter a shown
// control also carries loses its underline while that control is shown, so the letter does what
// the control promises) and opens by F10 as well as by Alt. Call once, after the window's menu
// bar has its titles.
void prepareWindow(QWidget* window);

// A label whose text changes often (a clock): screen readers read "name: text" whenever they ask,
// but no change is announced.
void setQuietLabel(QLabel* label, const QString& name);

// Relative luminance and contrast ratio as the WCAG define them (1 to 21).
double relativeLuminance(const QColor& color);
double contrastRatio(const QColor& a, const QColor& b);

// The palette with the colours behind its texts moved just far enough (darker behind light
// text, lighter behind dark text, the hue kept) that each text keeps 4.5 : 1: selected entries,
// fields, windows, buttons and tool tips, active and inactive.
QPalette readablePalette(const QPalette& palette);

// A text of a window with its colour and the colour behind it.
struct TextColours {
    QPointer<QWidget> widget;
    QString what; // the object name, with the part for widgets that show more than one text
    QString text;
    QColor foreground;
    QColor background;
    double ratio = 0;
};
// The texts of the window's shown controls, with the colours they are drawn in. Disabled
// controls are left out: they ask for no reading.
QList<TextColours> textContrasts(const QWidget* window);

} // namespace Accel
