#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace Interchange {

// Reads the files of a ZIP archive held in memory (stored or deflated, as content packages are
// made). Every size and offset is checked against the bytes given, and all the files read from
// one archive together unpack to at most Limits::MaxFileSize bytes.
class ZipReader {
public:
    explicit ZipReader(const QByteArray& data);
    bool isValid() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    // The names of the files (not the folders), in the order the archive lists them.
    QStringList names() const;
    bool contains(const QString& name) const { return m_index.contains(name); }
    // The bytes of a file; nothing, and the reason in *error, when they cannot be read.
    std::optional<QByteArray> read(const QString& name, QString* error) const;

private:
    struct Entry {
        QString name;
        quint16 flags = 0;
        quint16 method = 0;
        quint32 crc = 0;
        quint32 packedSize = 0;
        quint32 size = 0;
        quint32 localOffset = 0;
    };
    QByteArray m_data;
    std::vector<Entry> m_entries;
    QHash<QString, int> m_index;
    QString m_error;
    mutable qint64 m_unpacked = 0;
};

// Writes a ZIP archive with deflated files and UTF-8 names.
class ZipWriter {
public:
    void add(const QString& name, const QByteArray& data);
    QByteArray finish();

private:
    QByteArray m_out;
    QByteArray m_directory;
    int m_count = 0;
};

} // namespace Interchange
