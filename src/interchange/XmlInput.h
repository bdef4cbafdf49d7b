#pragma once

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

namespace Interchange {

// An XML stream reader for files from outside: it refuses a document type declaration (and so
// every entity it could declare) and nesting deeper than Limits::MaxXmlDepth, and reads texts
// only up to a limit. Nothing is ever fetched from outside the bytes given.
class XmlInput {
public:
    explicit XmlInput(const QByteArray& data);

    // Moves to the next token; false at the end of the document or at the first error.
    bool next();
    QXmlStreamReader::TokenType token() const { return m_xml.tokenType(); }
    bool isStart() const { return token() == QXmlStreamReader::StartElement; }
    bool isEnd() const { return token() == QXmlStreamReader::EndElement; }
    // Depth of the current element: 1 for the root while inside it.
    int depth() const { return m_depth; }
    QStringView name() const { return m_xml.name(); }
    QString attribute(QStringView name) const;
    int line() const { return int(m_xml.lineNumber()); }
    qint64 offset() const { return m_xml.characterOffset(); }
    QStringView text() const { return m_xml.text(); }

    // At the start of an element: its text, with the text of the elements inside it, up to
    // `limit` characters (more sets *overflow); leaves the reader at the element's end.
    QString readText(int limit, bool* overflow = nullptr);
    // At the start of an element: moves to its end.
    void skipElement();
    // Inside the element whose depth() is `level`: moves to the next element that starts within
    // it; false at its end, at the end of the document or at an error.
    bool nextStartWithin(int level);

    bool failed() const { return !m_error.isEmpty(); }
    QString error() const { return m_error; }
    int errorLine() const { return m_errorLine; }
    // The sentence that reports the error to the user.
    QString errorReport() const;

private:
    void fail(const QString& error);

    QXmlStreamReader m_xml;
    int m_depth = 0;
    QString m_error;
    int m_errorLine = 0;
};

} // namespace Interchange
