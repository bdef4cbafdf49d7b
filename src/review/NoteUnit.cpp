/*
 * A fixed-size modal dialog for editing the user note of the current exam item. The memo is bound
 * to the U_MEMO field of the exam's current-set table, and Save Note copies the stored note onto
 * the bank question found by its Q_OR_NUMBER. Save Note and Cancel are enabled only once the user
 * has typed, and are disabled again after saving, cancelling or closing. done cancels any unsaved
 * edit before the dialog goes away, and Escape is swallowed so it cannot drop typing.
 */
#include "NoteUnit.h"

#include "app/Forms.h"
#include "exam/TestUnit.h"
#include "store/AppError.h"
#include "store/Table.h"
#include "toolkit/DbControls.h"
#include "toolkit/Fonts.h"
#include "toolkit/OutlinedLabel.h"
#include "toolkit/Panel.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace {
constexpr int ClientWidth = 286;
constexpr int ClientHeight = 222;
constexpr int StripHeight = 41; // Panel1 and Panel2

const QString fMemo = QStringLiteral("U_MEMO");
const QString fOrNumber = QStringLiteral("Q_OR_NUMBER");
} // namespace

TNoteForm::TNoteForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    Forms::recordCreation("TNoteForm");
    setObjectName(QStringLiteral("NoteForm"));
    setWindowTitle(QStringLiteral("Vantrel"));
    setFixedSize(ClientWidth, ClientHeight);
    setFont(Fonts::pixelFont(QStringLiteral("MS Sans Serif"), 11));
    setModal(true);
    const QFont sans13 = Fonts::pixelFont(QStringLiteral("MS Sans Serif"), 13);

    Panel1 = new Panel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setGeometry(0, 0, ClientWidth, StripHeight);
    fcLabel1 = new OutlinedLabel(QStringLiteral("User Note"), Panel1);
    fcLabel1->setObjectName(QStringLiteral("fcLabel1"));
    fcLabel1->setFont(Fonts::pixelFont(QStringLiteral("Verdana"), 13, true));
    fcLabel1->setTextColor(Qt::white);
    fcLabel1->setShadowOffset(1);
    fcLabel1->setShadowColor(Qt::black);
    fcLabel1->setAlignment(Qt::AlignCenter);
    fcLabel1->setGeometry(3, 3, ClientWidth - 6, 17);
    // The white title on a dark field of its own, as in the other windows' title strips.
    QPalette titleField = fcLabel1->palette();
    titleField.setColor(QPalette::Window, QColor(0x35, 0x5A, 0x8C));
    fcLabel1->setPalette(titleField);
    fcLabel1->setAutoFillBackground(true);
    Label2 = new QLabel(Panel1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(sans13);
    Label2->setAlignment(Qt::AlignCenter);
    QPalette black = Label2->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    Label2->setPalette(black);
    Label2->setGeometry(3, 20, ClientWidth - 6, StripHeight - 23);

    DBMemo1 = new DbMemo(this);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setAccessibleName(QStringLiteral("User Note"));
    DBMemo1->setFont(sans13);
    DBMemo1->setFieldName(fMemo);
    DBMemo1->setTabChangesFocus(true);
    // The memo fills the gap between the two strips: 222 - 2*41 = 140 pixels high.
    DBMemo1->setGeometry(0, StripHeight, ClientWidth, ClientHeight - 2 * StripHeight);

    Panel2 = new Panel(this, QSize(ClientWidth, StripHeight));
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel2->setGeometry(0, ClientHeight - StripHeight, ClientWidth, StripHeight);
    Button1 = new QPushButton(QStringLiteral("Save Note"));
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Cancel"));
    Button2->setObjectName(QStringLiteral("Button2"));
    Button3 = new QPushButton(QStringLiteral("Exit"));
    Button3->setObjectName(QStringLiteral("Button3"));
    Panel2->place(Button1, QRect(4, 8, 85, 29));
    Panel2->place(Button2, QRect(92, 8, 84, 29));
    Panel2->place(Button3, QRect(200, 8, 83, 29), Panel::Right | Panel::Bottom);
    for (QPushButton* b : { Button1, Button2, Button3 })
        b->setAutoDefault(false); // Enter in the memo starts a new line
    ResetNoteButtons();

    connect(DBMemo1, &DbMemo::userChanged, this, &TNoteForm::DBMemo1Change);
    connect(Button1, &QPushButton::clicked, this, &TNoteForm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TNoteForm::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TNoteForm::Button3Click);

    // The tables come from the test window only if it exists now; otherwise setTables must be
    // called before Save Note or Cancel, which use both tables unchecked.
    if (TTestForm* t = forms().TestForm)
        setTables(t->dtCurrentSet, t->dtQSet);
}

void TNoteForm::setTables(Table* currentSet, Table* bank)
{
    m_currentSet = currentSet;
    m_bank = bank;
    // Only the exam's copy is shown and edited; the bank is written only by Save Note.
    DBMemo1->setTable(currentSet);
}

void TNoteForm::DBMemo1Change()
{
    // Fired by user edits, so both buttons stay disabled until something is typed.
    Button1->setEnabled(true);
    Button2->setEnabled(true);
}

void TNoteForm::Button1Click()
{
    // The exam's copy first: if it cannot be stored, the bank is not touched.
    m_currentSet->post();
    // Read after posting, so the bank gets exactly what the exam stored.
    const qint64 bankId = m_currentSet->asInteger(fOrNumber);
    const QString note = m_currentSet->asString(fMemo);
    try {
        // Moving posts a pending edit of the bank first; the current record stays current.
        if (!m_bank->findKey(bankId))
            throw AppError(
                QStringLiteral("The question bank has no question with Item ID %1").arg(bankId));
        m_bank->edit();
        m_bank->setValue(fMemo, note);
        m_bank->post();
    } catch (const AppError& e) {
        // The buttons stay enabled, so that the next Save Note writes both again.
        m_bank->cancel();
        throw AppError(
            QStringLiteral("The note is saved in this exam but not in the question bank: %1")
                .arg(e.text()));
    }
    ResetNoteButtons();
}

void TNoteForm::Button2Click()
{
    // Reverts the memo to the note last stored in the exam.
    m_currentSet->cancel();
    ResetNoteButtons();
}

void TNoteForm::Button3Click()
{
    close();
}

void TNoteForm::FormClose()
{
    // Unsaved typing is dropped without a question.
    if (m_currentSet)
        m_currentSet->cancel();
    ResetNoteButtons();
}

void TNoteForm::ResetNoteButtons()
{
    Button1->setEnabled(false);
    Button2->setEnabled(false);
}

void TNoteForm::done(int result)
{
    // Still visible here, so the test window does not redraw the item for the cancel.
    FormClose();
    QDialog::done(result);
}

void TNoteForm::showEvent(QShowEvent* event)
{
    // Centred on the test window's screen, else the primary screen; with no screen at all the
    // position is left unchanged.
    QScreen* screen = forms().TestForm ? forms().TestForm->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen)
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
    // Focus goes to the memo after the base show, so typing starts there at once.
    DBMemo1->setFocus(Qt::ActiveWindowFocusReason);
}

void TNoteForm::keyPressEvent(QKeyEvent* event)
{
    // Escape would drop the typing unasked; only Cancel, Exit and the close box do that.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
