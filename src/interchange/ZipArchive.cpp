/*
 * Reads and writes ZIP archives held in memory. ZipReader's constructor finds the end record,
 * walks the central directory once and keeps each file's Entry with a name-to-index map. read()
 * then finds the local header, inflates raw deflate data with zlib, checks the size and CRC, and
 * adds to an unpacked-byte total shared by every read of that reader. ZipWriter deflates each file
 * in add(), appends its local header and data to one buffer and its central record to another;
 * finish() joins them and adds the end record.
 */
#include "ZipArchive.h"

#include "interchange/Interchange.h"

#include <QDateTime>
#include <zlib.h>

namespace Interchange {

namespace {
    // Little-endian. The caller keeps at + 2 within d; the constructor and read() check their
    // ranges before reading.
    quint16 u16(const QByteArray& d, qint64 at)
    {
        const auto* p = reinterpret_cast<const uchar*>(d.constData() + at);
        return quint16(p[0] | (p[1] << 8));
    }

    quint32 u32(const QByteArray& d, qint64 at)
    {
        const auto* p = reinterpret_cast<const uchar*>(d.constData() + at);
        return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
    }

    void put16(QByteArray& out, quint16 v)
    {
        out.append(char(v & 0xFF));
        out.append(char(v >> 8));
    }

    void put32(QByteArray& out, quint32 v)
    {
        put16(out, quint16(v & 0xFFFF));
        put16(out, quint16(v >> 16));
    }

    constexpr quint32 LocalSignature = 0x04034b50;
    constexpr quint32 CentralSignature = 0x02014b50;
    constexpr quint32 EndSignature = 0x06054b50;
    constexpr int MaxEntries = Limits::MaxItems + 1000;
} // namespace

ZipReader::ZipReader(const QByteArray& data)
    : m_data(data)
{
    const qint64 size = data.size();
    // 22 bytes is an end record with an empty comment.
    if (size < 22) {
        m_error = QStringLiteral("it is too short to be a ZIP file");
        return;
    }
    // The end record is at the end, after a comment of up to 65535 bytes.
    qint64 end = -1;
    // Scans backwards from the last place an end record fits. For 100 bytes of data, at runs from
    // 78 down to 0.
    for (qint64 at = size - 22; at >= std::max<qint64>(0, size - 22 - 65535); --at) {
        if (u32(data, at) == EndSignature) {
            end = at;
            break;
        }
    }
    if (end < 0) {
        m_error = QStringLiteral("its table of contents is missing");
        return;
    }
    const quint16 count = u16(data, end + 10);
    const quint32 directorySize = u32(data, end + 12);
    const quint32 directoryOffset = u32(data, end + 16);
    // All-ones values in these fields mark a ZIP64 archive.
    if (count == 0xFFFF || directoryOffset == 0xFFFFFFFF || directorySize == 0xFFFFFFFF) {
        m_error = QStringLiteral("it is a ZIP64 file, which is not supported");
        return;
    }
    // The directory must end at or before the end record; the sum is taken in 64 bits so it cannot
    // wrap.
    if (qint64(directoryOffset) + directorySize > end) {
        m_error = QStringLiteral("its table of contents lies outside the file");
        return;
    }
    qint64 at = directoryOffset;
    const qint64 stop = qint64(directoryOffset) + directorySize;
    for (int i = 0; i < count; ++i) {
        if (i >= MaxEntries) {
            m_error = QStringLiteral("it holds more than %L1 files").arg(MaxEntries);
            return;
        }
        if (at + 46 > stop || u32(data, at) != CentralSignature) {
            m_error = QStringLiteral("its table of contents is damaged");
            return;
        }
        Entry e;
        e.flags = u16(data, at + 8);
        e.method = u16(data, at + 10);
        e.crc = u32(data, at + 16);
        e.packedSize = u32(data, at + 20);
        e.size = u32(data, at + 24);
        const quint16 nameLength = u16(data, at + 28);
        const quint16 extraLength = u16(data, at + 30);
        const quint16 commentLength = u16(data, at + 32);
        e.localOffset = u32(data, at + 42);
        // Every record is checked against stop before its fixed fields and its name are read.
        if (at + 46 + nameLength > stop) {
            m_error = QStringLiteral("its table of contents is damaged");
            return;
        }
        const QByteArray rawName = data.mid(at + 46, nameLength);
        // Flag bit 0x0800 marks a UTF-8 name; other names are read as Latin-1.
        e.name = (e.flags & 0x0800) ? QString::fromUtf8(rawName) : QString::fromLatin1(rawName);
        // The next record follows the name, the extra field and the comment.
        at += 46 + nameLength + extraLength + commentLength;
        // Empty names, folders (names ending in '/') and repeated names are skipped; the first
        // entry under a name wins.
        if (e.name.isEmpty() || e.name.endsWith(u'/') || m_index.contains(e.name))
            continue;
        m_index.insert(e.name, int(m_entries.size()));
        m_entries.push_back(e);
    }
}

QStringList ZipReader::names() const
{
    QStringList out;
    out.reserve(qsizetype(m_entries.size()));
    for (const Entry& e : m_entries)
        out << e.name;
    return out;
}

std::optional<QByteArray> ZipReader::read(const QString& name, QString* error) const
{
    const auto fail = [&](const QString& why) -> std::optional<QByteArray> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const auto it = m_index.constFind(name);
    if (it == m_index.constEnd())
        return fail(QStringLiteral("the package has no such file"));
    const Entry& e = m_entries[size_t(*it)];
    if (e.flags & 0x0001)
        return fail(QStringLiteral("the file is encrypted"));
    // The budget is checked against the stated size before unpacking. m_unpacked is mutable so
    // that this const method can count.
    if (m_unpacked + e.size > Limits::MaxFileSize)
        return fail(QStringLiteral("the package unpacks to more than %L1 MB")
                        .arg(Limits::MaxFileSize / (1024 * 1024)));
    const qint64 local = e.localOffset;
    if (local + 30 > m_data.size() || u32(m_data, local) != LocalSignature)
        return fail(QStringLiteral("the file's header is damaged"));
    // The local header has its own name and extra lengths, which may differ from the central ones,
    // so the data start is computed from them.
    const qint64 start = local + 30 + u16(m_data, local + 26) + u16(m_data, local + 28);
    if (start + e.packedSize > m_data.size())
        return fail(QStringLiteral("the file runs past the end of the package"));

    QByteArray out;
    if (e.method == 0) {
        if (e.packedSize != e.size)
            return fail(QStringLiteral("the file's sizes do not agree"));
        out = m_data.mid(start, e.packedSize);
    } else if (e.method == 8) {
        // One byte of room past the stated size shows a file that unpacks to more.
        out.resize(qsizetype(e.size) + 1);
        z_stream z {};
        // -MAX_WBITS selects raw deflate without a zlib header, as ZIP stores it.
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
            return fail(QStringLiteral("it cannot be unpacked"));
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(m_data.constData() + start));
        z.avail_in = uInt(e.packedSize);
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = uInt(out.size());
        const int rc = inflate(&z, Z_FINISH);
        const uLong produced = z.total_out;
        inflateEnd(&z);
        // For a stated size of 100, inflate has room for 101 bytes. A stream that unpacks to more
        // fills the buffer and does not end, and a shorter one leaves produced below 100.
        if (rc != Z_STREAM_END || produced != e.size)
            return fail(QStringLiteral("its packed data is damaged"));
        out.truncate(qsizetype(e.size));
    } else {
        return fail(
            QStringLiteral("it is packed with method %1, which is not supported").arg(e.method));
    }
    // The CRC is taken over the unpacked bytes for both methods.
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(out.constData()), uInt(out.size()));
    if (crc != e.crc)
        return fail(QStringLiteral("its checksum does not match"));
    // Only successful reads count towards the limit.
    m_unpacked += out.size();
    return out;
}

void ZipWriter::add(const QString& name, const QByteArray& data)
{
    const QByteArray rawName = name.toUtf8();
    const uLong crc
        = crc32(0L, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size()));
    QByteArray packed;
    z_stream z {};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives room for all the output, so a single deflate call with Z_FINISH completes
    // the stream.
    packed.resize(qsizetype(deflateBound(&z, uLong(data.size()))));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(packed.data());
    z.avail_out = uInt(packed.size());
    deflate(&z, Z_FINISH);
    packed.truncate(qsizetype(z.total_out));
    deflateEnd(&z);

    const QDateTime now = QDateTime::currentDateTime();
    // MS-DOS time keeps seconds halved: 14:37:58 gives (14 << 11) | (37 << 5) | 29 = 29885.
    const quint16 time = quint16(
        (now.time().hour() << 11) | (now.time().minute() << 5) | (now.time().second() / 2));
    // MS-DOS dates count years from 1980, so earlier years are written as 1980.
    const quint16 date = quint16(((std::max(1980, now.date().year()) - 1980) << 9)
        | (now.date().month() << 5) | now.date().day());
    // The central record needs the offset of this local header.
    const quint32 offset = quint32(m_out.size());

    put32(m_out, LocalSignature);
    put16(m_out, 20); // version needed: deflate
    put16(m_out, 0x0800); // names in UTF-8
    // Method 8 is deflate; the extra length that follows the name length is 0.
    put16(m_out, 8);
    put16(m_out, time);
    put16(m_out, date);
    put32(m_out, quint32(crc));
    put32(m_out, quint32(packed.size()));
    put32(m_out, quint32(data.size()));
    put16(m_out, quint16(rawName.size()));
    put16(m_out, 0);
    m_out += rawName;
    m_out += packed;

    put32(m_directory, CentralSignature);
    put16(m_directory, 20); // made by: MS-DOS compatible, 2.0
    put16(m_directory, 20);
    put16(m_directory, 0x0800);
    put16(m_directory, 8);
    put16(m_directory, time);
    put16(m_directory, date);
    put32(m_directory, quint32(crc));
    put32(m_directory, quint32(packed.size()));
    put32(m_directory, quint32(data.size()));
    put16(m_directory, quint16(rawName.size()));
    put16(m_directory, 0); // extra
    put16(m_directory, 0); // comment
    put16(m_directory, 0); // disk
    put16(m_directory, 0); // internal attributes
    put32(m_directory, 0); // external attributes
    put32(m_directory, offset);
    m_directory += rawName;
    ++m_count;
}

QByteArray ZipWriter::finish()
{
    // finish works on a copy, so the writer's buffers are left as they were.
    QByteArray out = m_out;
    const quint32 directoryOffset = quint32(out.size());
    out += m_directory;
    // End record: both disk numbers 0, the entry count for this disk and in total, the directory's
    // size and offset, and a comment length of 0.
    put32(out, EndSignature);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint16(m_count));
    put16(out, quint16(m_count));
    put32(out, quint32(m_directory.size()));
    put32(out, directoryOffset);
    put16(out, 0);
    return out;
}

} // namespace Interchange
