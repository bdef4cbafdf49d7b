/*
 * Backs the sampler's item list with a flat vector of Q_ID keys. setKeys swaps in a whole new list
 * under one model reset, and rowOf maps a key back to its row by binary search. data shows each
 * key as text, with one shared picture on every node.
 */
#include "ItemTree.h"

#include <algorithm>

ItemTreeModel::ItemTreeModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

void ItemTreeModel::setKeys(std::vector<qint64> keys)
{
    beginResetModel();
    m_keys = std::move(keys);
    endResetModel();
}

void ItemTreeModel::clear()
{
    setKeys({});
}

int ItemTreeModel::rowOf(qint64 qid) const
{
    // lower_bound needs the keys in ascending order. With keys {3, 7, 9}, qid 7 gives row 1, while
    // qid 8 lands on 9 and gives -1.
    const auto it = std::lower_bound(m_keys.begin(), m_keys.end(), qid);
    if (it == m_keys.end() || *it != qid)
        return -1;
    return int(it - m_keys.begin());
}

qint64 ItemTreeModel::keyAt(int row) const
{
    // A row outside the list gives key 0.
    if (row < 0 || row >= int(m_keys.size()))
        return 0;
    return m_keys[size_t(row)];
}

int ItemTreeModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_keys.size());
}

QVariant ItemTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_keys.size()))
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return QString::number(m_keys[size_t(index.row())]);
    case Qt::DecorationRole:
        return m_picture.isNull() ? QVariant() : QVariant(m_picture);
    default:
        return {};
    }
}
