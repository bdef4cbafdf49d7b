/*
 * Wraps QXmlStreamReader and counts element depth on every start and end tag. This count lets
 * readText, skipElement and nextStartWithin stop at the end of the element they began in. A
 * document type declaration, an unresolved entity reference or a reader error records an error
 * together with its line. From then on next() returns false, so every loop ends.
 */
#include "XmlInput.h"

#include "interchange/Interchange.h"

namespace Interchange {

XmlInput::XmlInput(const QByteArray& data)
    : m_xml(data)
{
    m_xml.setNamespaceProcessing(true);
}

void XmlInput::fail(const QString& error)
{
    if (failed())
        return;
    m_error = error;
    // errorReport puts the message inside its own sentence, which ends with a period.
    while (m_error.endsWith(u'.'))
        m_error.chop(1);
    m_errorLine = int(m_xml.lineNumber());
}

bool XmlInput::next()
{
    if (failed() || m_xml.atEnd())
        return false;
    switch (m_xml.readNext()) {
    case QXmlStreamReader::StartElement:
        // The depth is raised before the test, so the start tag one level past the limit is the
        // one that fails.
        if (++m_depth > Limits::MaxXmlDepth) {
            fail(QStringLiteral("elements are nested more than %1 levels deep")
                     .arg(Limits::MaxXmlDepth));
            return false;
        }
        return true;
    case QXmlStreamReader::EndElement:
        --m_depth;
        return true;
    case QXmlStreamReader::DTD:
        fail(QStringLiteral("the file declares a document type (DTD), which is not accepted"));
        return false;
    case QXmlStreamReader::EntityReference:
        fail(QStringLiteral("the entity &%1; is not known").arg(m_xml.name()));
        return false;
    case QXmlStreamReader::Invalid:
        fail(m_xml.errorString());
        return false;
    case QXmlStreamReader::EndDocument:
        return false;
    default:
        return true;
    }
}

QString XmlInput::attribute(QStringView name) const
{
    const QXmlStreamAttributes attributes = m_xml.attributes();
    for (const QXmlStreamAttribute& a : attributes) {
        if (a.name() == name)
            return a.value().toString();
    }
    return {};
}

QString XmlInput::readText(int limit, bool* overflow)
{
    QString out;
    const int level = m_depth;
    bool over = false;
    while (next()) {
        // At <q> of depth 3, an inner <b> goes to 4 and </b> back to 3, which does not stop; </q>
        // goes to 2, which is below 3, and ends the loop.
        if (isEnd() && m_depth < level)
            break;
        if (token() == QXmlStreamReader::Characters) {
            const QStringView piece = m_xml.text();
            // With limit 10, 8 characters kept and a 5-character piece, 2 are appended and over is
            // set. Later pieces add nothing, but reading goes on so that the reader ends at the
            // element's end.
            if (out.size() + piece.size() > limit) {
                out.append(piece.left(std::max<qsizetype>(0, limit - out.size())));
                over = true;
            } else {
                out.append(piece);
            }
        }
    }
    if (overflow)
        *overflow = over;
    return out;
}

void XmlInput::skipElement()
{
    const int level = m_depth;
    while (next()) {
        if (isEnd() && m_depth < level)
            return;
    }
}

QString XmlInput::errorReport() const
{
    return QStringLiteral("The XML cannot be read here: %1. The rest of the file is not read.")
        .arg(m_error);
}

bool XmlInput::nextStartWithin(int level)
{
    while (next()) {
        if (isEnd() && depth() < level)
            return false;
        if (isStart())
            return true;
    }
    return false;
}

} // namespace Interchange
