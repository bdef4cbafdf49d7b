#pragma once

#include <QDialog>

class DbMemo;
class OutlinedLabel;
class Panel;
class QLabel;
class QPushButton;
class Table;

// The note window: the user's note on the current item, kept in the item's U_MEMO field of the
// current exam set and written back into the question bank on Save Note.
class TNoteForm : public QDialog {
    Q_OBJECT
public:
    explicit TNoteForm(QWidget* parent = nullptr);

    Panel* Panel1;
    OutlinedLabel* fcLabel1; // "User Note"
    QLabel* Label2; // the item line
    DbMemo* DBMemo1; // bound to U_MEMO of the current exam set
    Panel* Panel2;
    QPushButton* Button1; // "Save Note"
    QPushButton* Button2; // "Cancel"
    QPushButton* Button3; // "Exit"

    // The current exam set, whose current record the memo shows and edits, and the question bank
    // the note is written back into. The test window's tables unless a test gives others.
    void setTables(Table* currentSet, Table* bank);

    void DBMemo1Change();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void FormClose();
    void ResetNoteButtons();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Table* m_currentSet = nullptr;
    Table* m_bank = nullptr;
};
