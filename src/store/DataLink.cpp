/*
 * Keeps one control in step with one field of a Table. setTable wires the table's change, state
 * and destruction signals to the link. State changes pass on as they are, while data changes pass
 * on only for the linked field or for the whole record. edit and write run under WriteGuard, which
 * raises m_writing while the table works. The notifications the table sends for these writes are
 * therefore swallowed, and the control does not reload over the user's typing.
 */
#include "DataLink.h"

#include "Table.h"

namespace {
// Counts the link's own writes for as long as it lives, also when the write throws.
class WriteGuard {
public:
    // Raising the counter in the constructor and lowering it in the destructor keeps it balanced
    // when the table throws during the write.
    explicit WriteGuard(int& counter)
        : m_counter(counter)
    {
        ++m_counter;
    }
    ~WriteGuard() { --m_counter; }
    WriteGuard(const WriteGuard&) = delete;
    WriteGuard& operator=(const WriteGuard&) = delete;

private:
    int& m_counter;
};
} // namespace

DataLink::DataLink(QObject* parent)
    : QObject(parent)
{
}

void DataLink::setTable(Table* table)
{
    if (m_table == table)
        return;
    // The old table's signals are cut, so a table that was left behind cannot drive this link any
    // more.
    if (m_table)
        disconnect(m_table, nullptr, this, nullptr);
    m_table = table;
    if (table) {
        connect(table, &Table::dataChanged, this, &DataLink::onTableDataChanged);
        connect(table, &Table::stateChanged, this, &DataLink::stateChanged);
        // The QPointer alone would read null after destruction; this slot also tells the control
        // to show the closed state.
        connect(table, &QObject::destroyed, this, &DataLink::onTableDestroyed);
    }
    // Both signals go out for a null table too, so the control redraws as closed.
    Q_EMIT stateChanged();
    Q_EMIT dataChanged();
}

Table* DataLink::table() const
{
    return m_table;
}

void DataLink::setFieldName(const QString& field)
{
    if (m_field == field)
        return;
    m_field = field;
    Q_EMIT dataChanged();
}

QString DataLink::fieldName() const
{
    return m_field;
}

void DataLink::setReadOnly(bool on)
{
    if (m_readOnly == on)
        return;
    m_readOnly = on;
    Q_EMIT stateChanged();
}

bool DataLink::readOnly() const
{
    return m_readOnly;
}

bool DataLink::active() const
{
    return m_table && m_table->isOpen();
}

bool DataLink::editing() const
{
    return active() && (m_table->state() == Table::Edit || m_table->state() == Table::Insert);
}

bool DataLink::canModify() const
{
    return active() && !m_readOnly && !m_field.isEmpty();
}

bool DataLink::hasRecord() const
{
    // A record being inserted counts even on an empty table, so the fields of a new record can
    // show.
    return active() && (m_table->state() == Table::Insert || !m_table->isEmpty());
}

QVariant DataLink::value() const
{
    if (m_field.isEmpty() || !hasRecord())
        return {};
    return m_table->value(m_field);
}

QString DataLink::asString() const
{
    if (m_field.isEmpty() || !hasRecord())
        return {};
    return m_table->asString(m_field);
}

bool DataLink::asBoolean() const
{
    if (m_field.isEmpty() || !hasRecord())
        return false;
    return m_table->asBoolean(m_field);
}

bool DataLink::edit()
{
    if (!canModify())
        return false;
    // When the table is already editing, nothing is called, so an edit begun elsewhere is kept as
    // it is.
    if (!editing()) {
        // An empty table starts a new record here, which would otherwise reload the control
        // and lose the change being made.
        WriteGuard guard(m_writing);
        m_table->edit();
    }
    // The result is read back from the table's state rather than assumed from the call.
    return editing();
}

void DataLink::write(const QVariant& value)
{
    if (!edit())
        return;
    WriteGuard guard(m_writing);
    m_table->setValue(m_field, value);
}

void DataLink::onTableDataChanged(const QString& field)
{
    if (m_writing > 0)
        return;
    // An empty field name means the whole record may have changed. Names are compared ignoring
    // letter case, as the table's own lookup does.
    if (field.isEmpty() || field.compare(m_field, Qt::CaseInsensitive) == 0)
        Q_EMIT dataChanged();
}

void DataLink::onTableDestroyed()
{
    m_table = nullptr;
    Q_EMIT stateChanged();
    Q_EMIT dataChanged();
}
