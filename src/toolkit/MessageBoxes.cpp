/*
 * Gives the program one entry point for modal questions and error boxes. current() returns the box
 * a test has installed, or else a single static Qt implementation. That implementation builds its
 * own dialog so that the buttons always appear in the order Yes, No, OK, Cancel, with Enter and
 * Escape resolved by defaultButton() and escapeButton(). The scripted implementation installs
 * itself for its lifetime, records every question and error, and returns its queued answers in
 * order. Errors go through the protected virtual error(), so a test's box captures them too.
 */
#include "MessageBoxes.h"

#include "toolkit/Accel.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// A message dialog whose buttons stay in our fixed order on every desktop.
class MessageDialog : public QDialog {
public:
    MessageDialog(const QString& caption, const QString& text, QStyle::StandardPixmap icon,
                  int buttons)
        : QDialog(QApplication::activeWindow())
    {
        setWindowTitle(caption);
        setModal(true);
        setWindowFlag(Qt::WindowContextHelpButtonHint, false);
        auto* outer = new QVBoxLayout(this);
        auto* top = new QHBoxLayout;
        auto* iconLabel = new QLabel;
        iconLabel->setPixmap(style()->standardIcon(icon).pixmap(32, 32));
        iconLabel->setAlignment(Qt::AlignTop);
        top->addWidget(iconLabel);
        auto* textLabel = new QLabel(QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')));
        textLabel->setTextFormat(Qt::PlainText);
        textLabel->setWordWrap(false);
        textLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
        top->addWidget(textLabel, 1);
        top->setSpacing(14);
        outer->addLayout(top);
        auto* row = new QHBoxLayout;
        row->addStretch();
        // For Yes | No, Yes is the default and Escape gives No; for Yes | No | Cancel, Yes stays
        // the default but Escape gives Cancel.
        const int def = MessageBoxes::defaultButton(buttons);
        m_escape = MessageBoxes::escapeButton(buttons);
        const struct {
            int id;
            const char* caption;
        } order[] = { { MessageBoxes::Yes, "&Yes" }, { MessageBoxes::No, "&No" },
                      { MessageBoxes::Ok, "OK" }, { MessageBoxes::Cancel, "Cancel" } };
        for (const auto& b : order) {
            if (!(buttons & b.id))
                continue;
            auto* button = new QPushButton(QString::fromLatin1(b.caption));
            // With auto-default off, a button does not become the Enter target by having focus;
            // only the button chosen by defaultButton() is.
            button->setAutoDefault(false);
            if (b.id == def) {
                button->setDefault(true);
                button->setFocus();
            }
            const int id = b.id;
            connect(button, &QPushButton::clicked, this, [this, id] {
                m_result = id;
                accept();
            });
            row->addWidget(button);
        }
        row->addStretch();
        outer->addLayout(row);
        // Closing the box without a click leaves this value, and reject() sets it again for
        // Escape.
        m_result = m_escape;
        Accel::prepareWindow(this); // the focused button drawn as such
    }
    int result() const { return m_result; }

protected:
    void reject() override
    {
        m_result = m_escape;
        QDialog::reject();
    }

private:
    int m_result = 0;
    int m_escape = 0;
};

// The Qt boxes.
class WidgetMessageBoxes : public MessageBoxes {
public:
    int ask(const QString& text, Type type, int buttons) override
    {
        QStyle::StandardPixmap icon = QStyle::SP_MessageBoxInformation;
        switch (type) {
        case Warning:
            icon = QStyle::SP_MessageBoxWarning;
            break;
        case Error:
            icon = QStyle::SP_MessageBoxCritical;
            break;
        case Information:
            icon = QStyle::SP_MessageBoxInformation;
            break;
        case Confirmation:
            icon = QStyle::SP_MessageBoxQuestion;
            break;
        }
        // The caption comes from the type, not from the application title that showError() uses.
        MessageDialog box(title(type), text, icon, buttons);
        box.exec();
        return box.result();
    }
};

WidgetMessageBoxes& widgetBoxes()
{
    static WidgetMessageBoxes boxes;
    return boxes;
}
MessageBoxes* g_current = nullptr;
QString g_title;

} // namespace

MessageBoxes& MessageBoxes::current()
{
    return g_current ? *g_current : widgetBoxes();
}

void MessageBoxes::install(MessageBoxes* boxes)
{
    g_current = boxes;
}

QString MessageBoxes::title(Type type)
{
    switch (type) {
    case Warning:
        return QStringLiteral("Warning");
    case Error:
        return QStringLiteral("Error");
    case Information:
        return QStringLiteral("Information");
    case Confirmation:
        return QStringLiteral("Confirm");
    }
    return {};
}

int MessageBoxes::defaultButton(int buttons)
{
    if (buttons & Ok)
        return Ok;
    if (buttons & Yes)
        return Yes;
    return NoButton;
}

int MessageBoxes::escapeButton(int buttons)
{
    if (buttons & Cancel)
        return Cancel;
    if (buttons & No)
        return No;
    if (buttons & Ok)
        return Ok;
    return NoButton;
}

void MessageBoxes::setApplicationTitle(const QString& title)
{
    g_title = title;
}

QString MessageBoxes::applicationTitle()
{
    return g_title;
}

QString MessageBoxes::errorText(const QString& text)
{
    // "Disk full" becomes "Disk full."; "Done." and "Stop!" stay as they are, because neither '.'
    // nor '!' sorts after '.'. An empty text stays empty.
    if (!text.isEmpty() && text.back() > QLatin1Char('.'))
        return text + QLatin1Char('.');
    return text;
}

void MessageBoxes::showError(const QString& text)
{
    current().error(g_title, errorText(text));
}

void MessageBoxes::error(const QString& caption, const QString& text)
{
    MessageDialog box(caption, text, QStyle::SP_MessageBoxCritical, Ok);
    box.exec();
}

ScriptedMessageBoxes::ScriptedMessageBoxes()
{
    install(this);
}

ScriptedMessageBoxes::~ScriptedMessageBoxes()
{
    install(nullptr);
}

int ScriptedMessageBoxes::ask(const QString& text, Type type, int buttons)
{
    Asked a { text, type, buttons, false };
    m_asked.push_back(a);
    if (onAsk)
        onAsk(a);
    // With no queued answer, the escape button is returned, as if the user had pressed Escape.
    if (m_answers.empty())
        return escapeButton(buttons);
    const int answer = m_answers.front();
    m_answers.erase(m_answers.begin());
    return answer;
}

void ScriptedMessageBoxes::error(const QString& caption, const QString& text)
{
    // Recorded as an Error with one OK button and isError set; there is nothing to answer.
    Q_UNUSED(caption);
    Asked a { text, Error, Ok, true };
    m_asked.push_back(a);
    if (onAsk)
        onAsk(a);
}
