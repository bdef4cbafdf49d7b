#pragma once

#include "progress/Attempt.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TableSession;

// The progress history: every graded exam with its answered items, in the encrypted table file
// "korvaneatt.DAT" beside the question tables, protected by the same data-file password. An
// attempt is written in one transaction, so that a program killed while writing leaves either
// the whole attempt or none of it. A missing file is an empty history; the first attempt makes
// it. Failing operations throw AppError (Kind::Damaged for a file that is not a readable
// attempts table).
class AttemptsStore {
public:
    static QString fileName(); // "korvaneatt.DAT"
    // The file in the folder the question tables are opened from.
    static QString defaultPath();

    explicit AttemptsStore(QString path = defaultPath(), TableSession* session = nullptr);
    ~AttemptsStore();
    AttemptsStore(const AttemptsStore&) = delete;
    AttemptsStore& operator=(const AttemptsStore&) = delete;

    QString path() const { return m_path; }
    bool exists() const;

    // Every attempt with its items, in the order they were kept.
    std::vector<Attempt> load();
    // Number of attempts kept; 0 without a file.
    int count();
    // Keeps an attempt and returns the id the table gave it.
    qint64 append(const Attempt& attempt);
    void remove(qint64 id);
    void removeAll();
    // Closes the file; the next operation opens it again.
    void close();

    // Tests: called inside the transaction after each item has been written (with the number
    // written so far), so that a test can stop the program half-way through an attempt.
    std::function<void(int)> onItemWritten;

private:
    void open(bool create);
    struct Private;
    std::unique_ptr<Private> d;
    QString m_path;
};
