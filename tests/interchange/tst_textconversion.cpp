// Bytes to text and HTML to plain text for the question file readers: byte order marks and the
// Windows-1252 fallback, tags, entities, hidden content and broken markup, the test for HTML, the
// cleaning of texts, and sections named by categories.
#include "interchange/Interchange.h"
#include "interchange/TextConversion.h"

#include <QTest>

using namespace Interchange;

class TestTextConversion : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fallback");
        QTest::newRow("ASCII") << QByteArray("plain") << "plain" << false;
        QTest::newRow("UTF-8") << QByteArray("caf\xc3\xa9") << QString::fromUtf8("café") << false;
        QTest::newRow("UTF-8 with mark") << QByteArray("\xef\xbb\xbf"
                                                       "caf\xc3\xa9")
                                         << QString::fromUtf8("café") << false;
        // The explicit size keeps the embedded zero bytes, which would otherwise end the literal.
        QTest::newRow("UTF-16 LE") << QByteArray("\xff\xfe"
                                                 "a\0\xe9\0",
            6) << QString::fromUtf8("aé")
                                   << false;
        QTest::newRow("UTF-16 BE")
            << QByteArray("\xfe\xff\0a\0\xe9", 6) << QString::fromUtf8("aé") << false;
        // The UTF-32 little-endian mark FF FE 00 00 starts with the UTF-16 little-endian mark, so
        // the decoder has to check for the longer one first; the expected result is "a".
        QTest::newRow("UTF-32 LE") << QByteArray("\xff\xfe\0\0"
                                                 "a\0\0\0",
            8) << "a" << false;
        // These bytes are not valid UTF-8, so Windows-1252 is used and fallback is set. 0x93, 0x94
        // and 0x80 give the curly quotes and the euro sign, and 0x81, which has no character
        // there, becomes U+FFFD.
        QTest::newRow("Windows-1252") << QByteArray("\x93quoted\x94 \x80 caf\xe9 \x81")
                                      << QString::fromUtf8("“quoted” € café \uFFFD") << true;
    }

    void decoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(bool, fallback);
        // decodeText returns the text together with a flag that tells whether the fallback
        // encoding was used.
        const DecodedText d = decodeText(bytes);
        QCOMPARE(d.text, text);
        QCOMPARE(d.fallback, fallback);
    }

    void html_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("picture");
        QTest::newRow("paragraphs") << "<p>One</p><p>Two</p>"
                                    << "One\nTwo" << false;
        QTest::newRow("line breaks") << "a<br>b<br/><br />c"
                                     << "a\nb\n\nc" << false;
        QTest::newRow("white space") << "  lots   of\n\t space  "
                                     << "lots of space" << false;
        // &amp;amp; is decoded only once, leaving &amp;. Decimal and hexadecimal references both
        // work, giving A and B. The space before &nbsp; and the &nbsp; itself end up as a single
        // space before x.
        QTest::newRow("entities") << "&lt;b&gt; &amp;amp; &quot;q&quot; &#65;&#x42; &euro; &nbsp;x"
                                  << QString::fromUtf8("<b> &amp; \"q\" AB € x") << false;
        // Unknown or malformed references stay as written. &#1114112; is 0x110000, one past the
        // last Unicode code point 0x10FFFF, and it becomes U+FFFD, as does &#0;.
        QTest::newRow("entities that are none")
            << "&bogus; & &#xZZ; &#1114112; &#0;"
            << QString::fromUtf8("&bogus; & &#xZZ; \uFFFD \uFFFD") << false;
        // The content of script and style is dropped even when it holds tags, and the closing tag
        // may be in upper case.
        QTest::newRow("script and style") << "<script>alert('<p>')</script>ok<STYLE>p{}</STYLE>"
                                          << "ok" << false;
        // A comment that is never closed hides the rest of the text.
        QTest::newRow("comments") << "<!-- hidden -->shown<!-- never closed"
                                  << "shown" << false;
        // CDATA content is kept exactly, so the tags and &amp; inside it are not decoded.
        QTest::newRow("CDATA") << "<![CDATA[<b>raw</b> &amp;]]>"
                               << "<b>raw</b> &amp;" << false;
        QTest::newRow("list") << "<ul><li>one</li><li>two</li></ul>"
                              << "one\ntwo" << false;
        // Cells in a row are joined by a space, and rows by a newline.
        QTest::newRow("table") << "<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>"
                               << "a b\nc" << false;
        // Spaces inside pre are kept, but the spaces at the very start of the text are still
        // trimmed.
        QTest::newRow("preformatted") << "<pre>  keep   this\n  too</pre>after"
                                      << "keep   this\n  too\nafter" << false;
        QTest::newRow("comparisons") << "a < b and c > d"
                                     << "a < b and c > d" << false;
        // A > inside a quoted attribute value does not end the tag.
        QTest::newRow("quoted >") << "x <a href=\"y>z\">link</a>"
                                  << "x link" << false;
        QTest::newRow("apostrophes") << "It's <b>bold</b>'s"
                                     << "It's bold's" << false;
        // A < that starts no complete tag is kept as text.
        QTest::newRow("unclosed tag") << "5 <= 6 <unclosed"
                                      << "5 <= 6 <unclosed" << false;
        QTest::newRow("upper case") << "<P>Upper</P>case<BR>too"
                                    << "Upper\ncase\ntoo" << false;
        // The end of a paragraph followed by a break gives an empty line.
        QTest::newRow("a break after a paragraph") << "<p>a</p><br>b"
                                                   << "a\n\nb" << false;
        // An image sets hadPicture, and its alt text does not appear in the text.
        QTest::newRow("picture") << "<img src=x alt=pic>Text"
                                 << "Text" << true;
        QTest::newRow("doctype and processing") << "<!DOCTYPE html><?xml x?>t"
                                                << "t" << false;
    }

    void html()
    {
        QFETCH(QString, html);
        QFETCH(QString, text);
        QFETCH(bool, picture);
        // The limit of 1000 characters is above every row's output, so overflowed must stay false.
        const HtmlText out = htmlToText(html, 1000);
        QCOMPARE(out.text, text);
        QCOMPARE(out.hadPicture, picture);
        QVERIFY(!out.overflowed);
    }

    void htmlLimit()
    {
        // 200 characters with a limit of 100 are cut to exactly 100, and overflowed is set.
        const HtmlText out = htmlToText(QString(200, u'a'), 100);
        QVERIFY(out.overflowed);
        QCOMPARE(out.text.size(), 100);
    }

    void looksLikeHtml_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("html");
        QTest::newRow("paragraph") << "<p>x" << true;
        QTest::newRow("break") << "a<br/>b" << true;
        QTest::newRow("upper case") << "<B>x</B>" << true;
        QTest::newRow("attributes") << "<span class='x'>y</span>" << true;
        QTest::newRow("named entity") << "a &amp; b" << true;
        QTest::newRow("number entity") << "it&#39;s" << true;
        QTest::newRow("comparison") << "a < b" << false;
        // Only known HTML tags count, so an unknown tag such as <VirtualHost> does not make the
        // text HTML.
        QTest::newRow("other tag") << "the <VirtualHost> block" << false;
        // &T; is not a known entity, so the text does not count as HTML.
        QTest::newRow("company") << "AT&T; or not" << false;
        QTest::newRow("unknown entity") << "&foo;" << false;
        QTest::newRow("no end") << "<b" << false;
    }

    void looksLikeHtml()
    {
        QFETCH(QString, text);
        QFETCH(bool, html);
        QCOMPARE(Interchange::looksLikeHtml(text), html);
    }

    void cleaning_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("clean");
        // CRLF and a lone CR both become LF, and the trailing line end is trimmed.
        QTest::newRow("line ends") << "a\r\nb\rc\n"
                                   << "a\nb\nc";
        // Control characters, including DEL 0x7F, are removed, but the tab is kept.
        QTest::newRow("controls") << QStringLiteral("a\x01\x1b"
                                                    "b\tc\x7f")
                                  << "ab\tc";
        // Byte order marks are removed wherever they occur, not only at the start.
        QTest::newRow("byte order marks") << QString::fromUtf8("\uFEFFa\uFEFFb") << "ab";
        QTest::newRow("noncharacters") << QString::fromUtf8("a\uFDD0b\uFFFF") << "ab";
        QTest::newRow("ends") << "  \n text \n "
                              << "text";
        const QString smile = QString::fromUtf8("\xF0\x9F\x99\x82");
        // Unpaired high and low surrogates each become U+FFFD, while a proper pair, the emoji, is
        // kept.
        QTest::newRow("lone surrogates")
            << QStringLiteral("a") + QChar(0xD800) + u'b' + QChar(0xDC00) + u'c' + smile
            << QStringLiteral("a\uFFFDb\uFFFDc") + smile;
    }

    void cleaning()
    {
        QFETCH(QString, text);
        QFETCH(QString, clean);
        QCOMPARE(cleanText(text), clean);
    }

    void sections_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<int>("section");
        // The numbers used here are Planning 1, Managing Resources 3, Connectivity 4 and
        // Troubleshooting 6; the last part of the path that names a section wins, so
        // "Planning/Managing Resources" gives 3.
        QTest::newRow("Moodle path") << "$course$/top/Planning" << 1;
        QTest::newRow("any case, spaces") << " troubleshooting " << 6;
        QTest::newRow("last part that names one") << "Connectivity/Week 3" << 4;
        QTest::newRow("the last of two") << "Planning/Managing Resources" << 3;
        QTest::newRow("none") << "$course$/top/Default" << 0;
        QTest::newRow("empty") << "" << 0;
        // A part must match a whole section name, so "Plan" gives 0.
        QTest::newRow("a part of a name") << "Plan" << 0;
        // Ten thousand characters in 5000 empty parts must still give 0.
        QTest::newRow("many parts") << QString(QStringLiteral("x/")).repeated(5000) << 0;
    }

    void sections()
    {
        QFETCH(QString, category);
        QFETCH(int, section);
        QCOMPARE(sectionFromCategory(category), section);
    }
};

QTEST_GUILESS_MAIN(TestTextConversion)
#include "tst_textconversion.moc"
