#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

class Table;

// Ties a control to one field of a Table (or to the table as a whole when no field is named):
// tells the control when to show the field again, and writes the user's changes into it, putting
// the table into edit state first. The control's own writes do not come back to it as changes.
class DataLink : public QObject {
    Q_OBJECT
public:
    explicit DataLink(QObject* parent = nullptr);

    void setTable(Table* table);
    Table* table() const;
    void setFieldName(const QString& field);
    QString fieldName() const;
    // A read-only link shows the field but never edits it.
    void setReadOnly(bool on);
    bool readOnly() const;

    // A table is set and open.
    bool active() const;
    // The table is editing or inserting a record.
    bool editing() const;
    // The user may change the field: active, not read-only, a field named.
    bool canModify() const;
    // There is a current record (or one being inserted) whose field can be shown.
    bool hasRecord() const;

    // The field of the current record; an empty value when inactive or without a record.
    QVariant value() const;
    QString asString() const;
    bool asBoolean() const;

    // Puts the table into edit state for a change the user is about to make (an empty table
    // starts a new record). False when the field cannot be changed; the table's failures throw.
    bool edit();
    // Writes the user's new value into the field, editing first if needed. The control is not
    // told to reload for this write.
    void write(const QVariant& value);

Q_SIGNALS:
    // The control must show the field again: the record moved, the table opened or closed, an
    // edit was posted or cancelled, or someone else wrote this field.
    void dataChanged();
    // The table's state changed (browsing, editing, inserting, closed).
    void stateChanged();

private:
    void onTableDataChanged(const QString& field);
    void onTableDestroyed();

    QPointer<Table> m_table;
    QString m_field;
    bool m_readOnly = false;
    int m_writing = 0; // the link's own writes and edits, whose notifications are not passed on
};
