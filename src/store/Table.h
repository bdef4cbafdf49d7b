#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class TableSession;

// One question table file (".DAT"): an encrypted SQLite database holding the 23 question fields.
// Navigation runs in Q_ID order over the records visible under the filter; record numbers are
// positions in Q_ID order over the whole table. Failing operations throw AppError.
class Table : public QObject {
    Q_OBJECT
public:
    enum State { Inactive, Browse, Edit, Insert };
    using Bookmark = qint64; // the Q_ID of the record; 0 for none

    explicit Table(QObject* parent = nullptr);
    ~Table() override;

    // The file name, opened relative to the working directory at the time of open().
    void setTableName(const QString& fileName);
    QString tableName() const;
    void setSession(TableSession* session); // defaults to TableSession::instance()
    // The full path the open table was found at; empty while closed.
    QString filePath() const;

    // Makes a new, empty table file protected by the password. Refuses to overwrite a file.
    static void createFile(const QString& filePath, const QString& password);

    void open(); // opening an open table does nothing
    // Starts deriving the key of the table's file in the background, so that its first opening
    // finds it ready; does nothing when the file cannot be read now.
    void prefetchKey();
    void close(); // an unposted edit is cancelled
    bool isOpen() const;
    State state() const;

    // Filter text such as "Q_EXAM_N=1" or "Q_EXAM_N<>0"; may be set while closed.
    void setFilter(const QString& text);
    QString filter() const;
    void setFiltered(bool on);
    bool filtered() const;

    void setExclusive(bool on); // only while closed
    bool exclusive() const;

    int recordCount() const; // visible records
    bool isEmpty() const; // no visible record
    void first();
    void last(); // eof() is then true, as after a next() past the last record
    void next(); // past the last: eof() and stays on the last
    void prior(); // before the first: bof() and stays on the first
    bool eof() const;
    bool bof() const;
    int recNo() const; // 1-based position in Q_ID order over the whole table; 0 when none
    void setRecNo(int recordNumber);
    bool findKey(qint64 qid); // make the record with this Q_ID current; false leaves it unmoved
    // Reads the table again (other programs' changes), staying on the current record if it is
    // still visible.
    void refresh();
    // The Q_IDs of the visible records in their order, without moving: what a list bound to the
    // table shows. An item being inserted is not among them until it is posted.
    std::vector<qint64> keys() const;

    // Field access on the current record (or the record being edited). Names ignore case.
    QVariant value(const QString& field) const;
    qint64 asInteger(const QString& field) const; // no value reads 0
    QString asString(const QString& field) const; // no value reads ""
    bool asBoolean(const QString& field) const; // no value reads false
    bool isNull(const QString& field) const;
    void setValue(const QString& field, const QVariant& value); // needs Edit or Insert state
    void setNull(const QString& field);

    void append(); // new record at the end, state Insert
    void insert(); // new record at the current place (records stay in Q_ID order)
    void edit();
    void post();
    void cancel();
    void remove(); // delete the current record
    // Freed space is overwritten, so that nothing of a removed record can be read back from the
    // file, unless the table only holds copies of other tables' records and says to keep it.
    enum class FreedSpace { Overwrite, Keep };
    void emptyTable(FreedSpace freed = FreedSpace::Overwrite); // needs exclusive use

    // Several writes in one transaction (a large exam set is written much faster).
    void beginTransaction();
    void commit();
    void rollback();

    Bookmark bookmark() const;
    void gotoBookmark(Bookmark mark);
    void freeBookmark(Bookmark mark);

    // While held, no dataChanged is emitted; the release emits one.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const;

Q_SIGNALS:
    // The current record moved (field empty) or a field of it was written (its name).
    void dataChanged(const QString& field);
    void stateChanged();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
