#pragma once

#include <QAbstractListModel>
#include <QIcon>
#include <vector>

// The nodes of the sampler's item tree: one per item of the user set, in table order, each
// showing the item's Q_ID. Kept as a plain list of keys, so a large set costs no more than
// copying its keys.
class ItemTreeModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ItemTreeModel(QObject* parent = nullptr);

    void setKeys(std::vector<qint64> keys);
    void clear();
    const std::vector<qint64>& keys() const { return m_keys; }
    // The row of the node showing this Q_ID; -1 when there is none.
    int rowOf(qint64 qid) const;
    qint64 keyAt(int row) const;
    void setPicture(const QIcon& picture) { m_picture = picture; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    std::vector<qint64> m_keys; // ascending, as the table keeps them
    QIcon m_picture;
};
