#pragma once

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

class DataLink;
class QToolButton;
class Table;

// The data-aware controls: each shows one field of the current record of a Table and writes the
// user's changes into it through a DataLink. A user change puts the table into edit state (an
// empty table starts a new record); a record move, a post or a cancel shows the field again and
// never counts as a user change. Without an open table the controls show nothing and take no
// change.

// A one-line text bound to a text or number field.
class DbEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DbEdit(QWidget* parent = nullptr);
    void setTable(Table* table);
    void setFieldName(const QString& field);
    void setDataReadOnly(bool on);
    DataLink* dataLink() const { return m_link; }

Q_SIGNALS:
    // The user changed the text; it has been written into the field.
    void userChanged();

private:
    void load();
    void updateReadOnly();
    void onTextEdited(const QString& text);

    DataLink* m_link;
};

// A text of many lines bound to a text field. Line breaks are stored as "\n".
class DbMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DbMemo(QWidget* parent = nullptr);
    void setTable(Table* table);
    void setFieldName(const QString& field);
    void setDataReadOnly(bool on);
    DataLink* dataLink() const { return m_link; }
    // The text as it is written into the field (the document's own text, line breaks as "\n",
    // nothing else replaced).
    QString fieldText() const;

Q_SIGNALS:
    // The user changed the text; it has been written into the field.
    void userChanged();

private:
    void load();
    void updateReadOnly();
    void onTextChanged();

    DataLink* m_link;
    bool m_loading = false;
};

// A check box bound to a boolean field: ticked means true, unticked false or no value.
class DbCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit DbCheckBox(const QString& text = QString(), QWidget* parent = nullptr);
    void setTable(Table* table);
    void setFieldName(const QString& field);
    void setDataReadOnly(bool on);
    DataLink* dataLink() const { return m_link; }

Q_SIGNALS:
    // The user ticked or unticked the box; the value has been written into the field.
    void userChanged();

protected:
    void nextCheckState() override;

private:
    void load();

    DataLink* m_link;
};

// Buttons that move a Table to its first, prior, next and last record. First and Prior are off
// at the beginning of the table, Next and Last at its end, all of them without an open table.
class DbNavigator : public QWidget {
    Q_OBJECT
public:
    enum Button { First, Prior, Next, Last };
    Q_ENUM(Button)

    explicit DbNavigator(QWidget* parent = nullptr);
    void setTable(Table* table);
    DataLink* dataLink() const { return m_link; }
    QToolButton* button(Button which) const { return m_buttons[which]; }
    // What a click on the button does; the clicked button's handler runs it.
    void buttonClick(Button which);

Q_SIGNALS:
    // A button moved the table (emitted after the move).
    void clicked(DbNavigator::Button which);

protected:
    void changeEvent(QEvent* event) override;

private:
    void updateButtons();

    DataLink* m_link;
    QToolButton* m_buttons[4];
};
