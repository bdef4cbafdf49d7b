/*
 * Reads and writes QTI 2.1 questions, either as one item document or as a ZIP content package.
 * readQti takes the package path when the bytes start with "PK". readPackage reads the manifest
 * for item and test files, readTest maps items to sections by the titles of the assessmentSections
 * that hold them, and readItem turns each item document into a Collector::Candidate through
 * readDeclaration, readBody and readContent. The collector's `where` is set before each package
 * entry, so problems name their file. writeQti builds a package with a manifest, one test that
 * groups runs of items of the same section, and one item document per item whose choice
 * identifiers A, B, ... match its correctResponse.
 */
#include "QtiFormat.h"

#include "interchange/TextConversion.h"
#include "interchange/XmlInput.h"
#include "interchange/ZipArchive.h"
#include "store/AppError.h"
#include "store/SectionNames.h"

#include <QDir>
#include <QUrl>
#include <QXmlStreamWriter>

namespace Interchange {

namespace {
    // Cap for each text read, one character above Limits::MaxTextLength.
    constexpr int TextLimit = Limits::MaxTextLength + 1;
    const QString QtiNamespace = QStringLiteral("http://www.imsglobal.org/xsd/imsqti_v2p1");
    const QString XsiNamespace = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
    const QString PackageNamespace = QStringLiteral("http://www.imsglobal.org/xsd/imscp_v1p1");
    constexpr int MaxPackageItems = 65000; // a ZIP file without ZIP64 lists at most 65,535 files

    // What a responseDeclaration says: its cardinality, the identifiers listed as correct values,
    // and mapEntry key/value pairs, which are used only when no correct value is given.
    struct Declaration {
        QString cardinality;
        QStringList correct;
        QList<std::pair<QString, double>> mapping;
    };

    // At the start of a responseDeclaration.
    Declaration readDeclaration(XmlInput& xml)
    {
        Declaration d;
        d.cardinality = xml.attribute(u"cardinality");
        const int level = xml.depth();
        // correctResponse and mapping are entered rather than skipped, so their value and mapEntry
        // children are seen. defaultValue and any other child are skipped whole, so their values
        // never count as correct.
        while (xml.nextStartWithin(level)) {
            if (xml.name() == u"correctResponse" || xml.name() == u"mapping")
                continue;
            if (xml.name() == u"value") {
                // Each identifier is read up to 200 characters, and at most Limits::MaxChoicesKept
                // values are kept.
                if (d.correct.size() < Limits::MaxChoicesKept)
                    d.correct << xml.readText(200).trimmed();
                else
                    xml.skipElement();
            } else if (xml.name() == u"mapEntry") {
                // A mapEntry whose mappedValue is not a number is dropped; the key is trimmed, as
                // readBody trims choice identifiers, so the two compare equal.
                bool ok = false;
                const double value = xml.attribute(u"mappedValue").toDouble(&ok);
                if (ok && d.mapping.size() < Limits::MaxChoicesKept)
                    d.mapping.push_back({ xml.attribute(u"mapKey").trimmed(), value });
                xml.skipElement();
            } else {
                xml.skipElement();
            }
        }
        return d;
    }

    // Applies how an element breaks the text (at its start or its end).
    void applyRole(TextBuilder& text, QStringView name, bool start, bool* picture)
    {
        // Block elements separate paragraphs at both ends, and a line break acts only at its start
        // tag, so <br></br> gives one break. Preformatted elements also bound a block and turn
        // preformatted mode on at the start and off at the end. A picture only sets *picture.
        switch (TextBuilder::roleOf(name)) {
        case TextBuilder::Role::Block:
            text.blockBoundary();
            break;
        case TextBuilder::Role::LineBreak:
            if (start)
                text.lineBreak();
            break;
        case TextBuilder::Role::Cell:
            text.cellBoundary();
            break;
        case TextBuilder::Role::Picture:
            *picture = true;
            break;
        case TextBuilder::Role::Preformatted:
            text.blockBoundary();
            text.setPreformatted(start);
            break;
        case TextBuilder::Role::Hidden:
        case TextBuilder::Role::Inline:
            break;
        }
    }

    // At the start of an element of XHTML content: its plain text; leaves the reader at its end.
    QString readContent(XmlInput& xml, bool* picture)
    {
        TextBuilder text(TextLimit);
        const int level = xml.depth();
        // Reads tokens up to the end tag that closes the starting element: hidden elements are
        // skipped with their content, other tags only shape the breaks, and character data becomes
        // text.
        while (xml.next()) {
            if (xml.isEnd() && xml.depth() < level)
                break;
            if (xml.isStart()) {
                if (TextBuilder::roleOf(xml.name()) == TextBuilder::Role::Hidden)
                    xml.skipElement();
                else
                    applyRole(text, xml.name(), true, picture);
            } else if (xml.isEnd()) {
                applyRole(text, xml.name(), false, picture);
            } else if (xml.token() == QXmlStreamReader::Characters) {
                text.text(xml.text());
            }
        }
        return text.take();
    }

    // Elements whose content is neither question text nor choice text (feedback, rubrics,
    // templates and hidden elements); readBody skips them whole.
    bool isFeedbackOrHidden(QStringView name)
    {
        return name == u"feedbackBlock" || name == u"feedbackInline" || name == u"rubricBlock"
            || name == u"templateBlock" || name == u"templateInline" || name == u"modalFeedback"
            || TextBuilder::roleOf(name) == TextBuilder::Role::Hidden;
    }

    // What readBody learned about the interactions: how many choice interactions and other
    // interactions there are, and the first choice interaction's responseIdentifier and
    // maxChoices.
    struct Body {
        int choiceInteractions = 0;
        int otherInteractions = 0;
        QString responseIdentifier;
        QString maxChoices;
        QStringList identifiers; // of the choices kept, in order
    };

    // At the start of the itemBody: the question text goes to `c.question`, the choices to `c`.
    Body readBody(XmlInput& xml, Collector::Candidate& c, bool* picture)
    {
        Body body;
        TextBuilder question(TextLimit);
        TextBuilder choice(TextLimit);
        const int level = xml.depth();
        // Text goes to `choice` while inside a simpleChoice and to `question` otherwise, so a
        // prompt or text after the interaction joins the question. interactionLevel and
        // choiceLevel are -1 outside those elements.
        int interactionLevel = -1;
        int choiceLevel = -1;
        QString choiceIdentifier;
        while (xml.next()) {
            if (xml.isEnd() && xml.depth() < level)
                break;
            TextBuilder& target = choiceLevel >= 0 ? choice : question;
            const QStringView name = xml.name();
            if (xml.isStart()) {
                if (isFeedbackOrHidden(name)) {
                    xml.skipElement();
                } else if (name == u"choiceInteraction" && interactionLevel < 0) {
                    // Only the first choiceInteraction is read; later ones are counted and skipped
                    // so that readItem can reject the item. A choiceInteraction inside the open
                    // one falls through to the next test and counts as an interaction of another
                    // kind.
                    if (++body.choiceInteractions > 1) {
                        xml.skipElement();
                        continue;
                    }
                    interactionLevel = xml.depth();
                    body.responseIdentifier = xml.attribute(u"responseIdentifier");
                    body.maxChoices = xml.attribute(u"maxChoices");
                    question.blockBoundary();
                } else if (name.endsWith(u"Interaction")) {
                    ++body.otherInteractions;
                    xml.skipElement();
                } else if (name == u"simpleChoice" && interactionLevel >= 0 && choiceLevel < 0) {
                    choiceLevel = xml.depth();
                    choiceIdentifier = xml.attribute(u"identifier").trimmed();
                } else if (name == u"prompt") {
                    question.blockBoundary();
                } else {
                    applyRole(target, name, true, picture);
                }
            } else if (xml.isEnd()) {
                // Leaving a simpleChoice stores its text as a wrong choice; readItem sets
                // correctness later. The identifier is kept only while choices are kept, so
                // body.identifiers and c.choices stay index for index.
                if (choiceLevel >= 0 && xml.depth() < choiceLevel) {
                    if (c.choices.size() < Limits::MaxChoicesKept)
                        body.identifiers << choiceIdentifier;
                    c.addChoice(choice.take(), false);
                    choiceLevel = -1;
                } else if (interactionLevel >= 0 && xml.depth() < interactionLevel) {
                    // Leaving the interaction ends a block, so question text after it stays apart
                    // from the text before it.
                    interactionLevel = -1;
                    question.blockBoundary();
                } else if (name == u"prompt") {
                    question.blockBoundary();
                } else {
                    applyRole(target, name, false, picture);
                }
            } else if (xml.token() == QXmlStreamReader::Characters) {
                target.text(xml.text());
            }
        }
        c.question = question.take();
        return body;
    }

    // One modalFeedback; explanationOf uses its identifier and title to decide whether to prefer
    // it.
    struct Feedback {
        QString identifier;
        QString title;
        QString text;
    };

    // The explanation from the item's modal feedback: one alone, else the one meant as the
    // explanation or solution, else all of them.
    QString explanationOf(const QList<Feedback>& feedback)
    {
        // Returns the first non-empty feedback whose identifier or title contains explanation,
        // solution or general, in any case, even when others came before it. Otherwise it joins
        // the distinct texts with newlines: feedback CORRECT "Well done" and SOLUTION "Because..."
        // gives "Because...".
        QStringList texts;
        for (const Feedback& f : feedback) {
            if (f.text.isEmpty())
                continue;
            const QString label = f.identifier + u' ' + f.title;
            for (const char* word : { "explanation", "solution", "general" }) {
                if (label.contains(QLatin1String(word), Qt::CaseInsensitive))
                    return f.text;
            }
            if (!texts.contains(f.text))
                texts << f.text;
        }
        return texts.join(u'\n');
    }

    // Reads one item document. In a package read without a manifest, a file that is no item is
    // passed over in silence (`quiet`).
    void readItem(const QByteArray& data, Collector& collector, int section, bool quiet)
    {
        XmlInput xml(data);
        // Skips to the first start element, which is the root.
        while (xml.next() && !xml.isStart()) { }
        // Unreadable XML, or no element at all, is a file problem unless the read is quiet.
        if (xml.failed() || !xml.isStart()) {
            if (!quiet)
                collector.fileProblem(xml.errorLine(),
                    xml.failed() ? xml.errorReport()
                                 : QStringLiteral("The file holds no XML element."));
            return;
        }
        const QStringView root = xml.name();
        // Only an assessmentItem root is read. A test or manifest gets a message that points to
        // the package, and any other root gets a refusal that names it, cut to 40 characters.
        if (root != u"assessmentItem") {
            if (quiet)
                return;
            if (root == u"assessmentTest" || root == u"manifest")
                collector.fileProblem(xml.line(),
                    QStringLiteral(
                        "The file is a QTI %1 that refers to items in other files: import "
                        "the whole content package (.zip) instead.")
                        .arg(root == u"manifest" ? QStringLiteral("package manifest")
                                                 : QStringLiteral("test")));
            else
                collector.fileProblem(xml.line(),
                    QStringLiteral("The file is not a QTI item: its first element is <%1>.")
                        .arg(root.left(40)));
            return;
        }
        Collector::Candidate c;
        c.line = xml.line();
        // The section comes from the package's test; it is 0 for a single file or for an item that
        // no titled section holds.
        c.section = section;
        QHash<QString, Declaration> declarations;
        QList<Feedback> feedback;
        Body body;
        bool picture = false;
        bool bodySeen = false;
        while (xml.next()) {
            if (!xml.isStart())
                continue;
            // Only direct children of assessmentItem are handled; anything else is skipped with
            // its content.
            if (xml.depth() != 2) {
                xml.skipElement();
                continue;
            }
            const QStringView name = xml.name();
            if (name == u"responseDeclaration") {
                const QString identifier = xml.attribute(u"identifier");
                // At most Limits::MaxChoicesKept declarations are kept, and a repeated identifier
                // replaces the earlier declaration.
                if (declarations.size() < Limits::MaxChoicesKept)
                    declarations.insert(identifier, readDeclaration(xml));
                else
                    xml.skipElement();
            } else if (name == u"itemBody" && !bodySeen) {
                // Only the first itemBody is read; any later one falls to the skip below.
                bodySeen = true;
                body = readBody(xml, c, &picture);
            } else if (name == u"modalFeedback") {
                Feedback f { xml.attribute(u"identifier"), xml.attribute(u"title"), {} };
                // Each feedback is read in full, even past the cap, which moves the reader past
                // it; only the first Limits::MaxChoicesKept are kept.
                f.text = readContent(xml, &picture);
                if (feedback.size() < Limits::MaxChoicesKept)
                    feedback << f;
            } else {
                xml.skipElement();
            }
        }
        // A broken document gives a file problem, and no candidate is added for it.
        if (xml.failed()) {
            collector.fileProblem(xml.errorLine(), xml.errorReport());
            return;
        }
        // The checks, in order: no choice interaction, more than one, or a responseIdentifier with
        // no matching declaration. A rejected item still goes to the collector with its question
        // text and choices.
        if (body.choiceInteractions == 0) {
            c.rejection = body.otherInteractions > 0
                ? QStringLiteral("The item has no choice interaction, only other kinds of "
                                 "interaction.")
                : QStringLiteral("The item has no choice interaction.");
        } else if (body.choiceInteractions > 1) {
            c.rejection = QStringLiteral("The item has %1 choice interactions; only items with one "
                                         "are imported.")
                              .arg(body.choiceInteractions);
        } else if (!declarations.contains(body.responseIdentifier)) {
            c.rejection = QStringLiteral("The item declares no response \"%1\", so its correct "
                                         "choices are not known.")
                              .arg(body.responseIdentifier.left(40));
        } else {
            const Declaration d = declarations.value(body.responseIdentifier);
            QStringList right = d.correct;
            // Correct choices come from correctResponse; when it lists none, every mapping key
            // with a positive value counts, so a mapping of A to 1 and B to -1 marks A alone.
            if (right.isEmpty()) {
                for (const auto& [key, value] : d.mapping) {
                    if (value > 0)
                        right << key;
                }
            }
            for (const QString& identifier : std::as_const(right)) {
                // An identifier is turned into a position through body.identifiers; one that
                // matches no kept choice is noted and ignored, and the item is not rejected for
                // it.
                const qsizetype index = body.identifiers.indexOf(identifier);
                if (index < 0 || index >= c.correct.size())
                    c.notes << QStringLiteral("The correct response names \"%1\", which is none of "
                                              "the item's choices.")
                                   .arg(identifier.left(40));
                else
                    c.correct[index] = true;
            }
            // Cardinality decides between single and multiple; without it, maxChoices "1" means
            // single and any other value, a missing one included, means multiple.
            if (d.cardinality == u"multiple")
                c.multiple = true;
            else if (d.cardinality == u"single")
                c.multiple = false;
            else
                c.multiple = body.maxChoices.trimmed() != u"1";
        }
        // The explanation and the picture note are set for rejected items too.
        c.explanation = explanationOf(feedback);
        if (picture)
            c.notes << QStringLiteral("The item shows a picture, which is not imported.");
        collector.add(std::move(c));
    }

    // A reference from a file of the package to another, as a name inside the package.
    QString resolve(const QString& from, const QString& href)
    {
        // Percent-decodes the href, places it after the directory of `from` and cleans the path:
        // from "tests/t.xml" with "../items/a%201.xml" it gives "items/a 1.xml". An empty `from`
        // resolves against the root of the package.
        const QString decoded = QUrl::fromPercentEncoding(href.trimmed().toUtf8());
        const QString base
            = from.contains(u'/') ? from.left(from.lastIndexOf(u'/') + 1) : QString();
        QString path = QDir::cleanPath(base + decoded);
        // Drops any leading "./", so the result compares with ZIP entry names as they are written.
        while (path.startsWith(u"./"))
            path = path.mid(2);
        return path;
    }

    // The item and test files the manifest lists, as names inside the package.
    struct Manifest {
        QStringList items;
        QStringList tests;
    };

    Manifest readManifest(const QByteArray& data, Collector& collector)
    {
        Manifest m;
        XmlInput xml(data);
        while (xml.next()) {
            // Every resource element counts, however deeply it is nested.
            if (!xml.isStart() || xml.name() != u"resource")
                continue;
            const QString type = xml.attribute(u"type");
            QString href = xml.attribute(u"href");
            if (href.isEmpty()) {
                // The first file of the resource stands for it.
                const int level = xml.depth();
                while (xml.next()) {
                    if (xml.isEnd() && xml.depth() < level)
                        break;
                    if (xml.isStart() && xml.name() == u"file" && href.isEmpty())
                        href = xml.attribute(u"href");
                }
            }
            if (href.isEmpty())
                continue;
            // Types are matched by prefix, so a type such as imsqti_item_xmlv2p1 counts. Items are
            // capped at Limits::MaxItems and tests at 100, and other resource types are ignored.
            if (type.startsWith(u"imsqti_item_xmlv2p") && m.items.size() < Limits::MaxItems)
                m.items << resolve(QString(), href);
            else if (type.startsWith(u"imsqti_test_xmlv2p") && m.tests.size() < 100)
                m.tests << resolve(QString(), href);
        }
        // An XML error is reported, but the resources read before it are still used.
        if (xml.failed())
            collector.fileProblem(xml.errorLine(), xml.errorReport());
        return m;
    }

    // The sections a test gives its items: the nearest assessmentSection whose title names one.
    void readTest(const QByteArray& data, const QString& testFile, QHash<QString, int>& sections,
        Collector& collector)
    {
        XmlInput xml(data);
        QList<int> open; // the section each open assessmentSection names (0 for none)
        while (xml.next()) {
            // The stack holds one entry per open assessmentSection. An item reference takes the
            // innermost nonzero entry, so an item in an untitled subsection of a named section
            // gets the named one, and an item under none stays out of `sections` and reads as
            // section 0.
            if (xml.isStart() && xml.name() == u"assessmentSection") {
                open << sectionFromCategory(xml.attribute(u"title"));
            } else if (xml.isEnd() && xml.name() == u"assessmentSection" && !open.isEmpty()) {
                open.removeLast();
            } else if (xml.isStart() && xml.name() == u"assessmentItemRef") {
                for (qsizetype i = open.size() - 1; i >= 0; --i) {
                    if (open[i]) {
                        // Item hrefs are resolved against the test file's directory, so they match
                        // the names from the manifest; a repeated reference overwrites the earlier
                        // section.
                        sections.insert(resolve(testFile, xml.attribute(u"href")), open[i]);
                        break;
                    }
                }
            }
        }
        if (xml.failed())
            collector.fileProblem(xml.errorLine(), xml.errorReport());
    }

    void readPackage(const QByteArray& data, Collector& collector)
    {
        const ZipReader zip(data);
        // An unreadable archive gives one file problem and ends the read.
        if (!zip.isValid()) {
            collector.fileProblem(
                0, QStringLiteral("The package cannot be read: %1.").arg(zip.error()));
            return;
        }
        // Reads an entry and turns a failure into a file problem with an empty result.
        const auto readEntry = [&](const QString& name) -> std::optional<QByteArray> {
            QString error;
            std::optional<QByteArray> bytes = zip.read(name, &error);
            if (!bytes)
                collector.fileProblem(0,
                    QStringLiteral("%1 cannot be read from the package: %2.")
                        .arg(name.left(200), error));
            return bytes;
        };
        Manifest manifest;
        const QString manifestName = QStringLiteral("imsmanifest.xml");
        // The manifest is optional: without it no test is read and the items are guessed.
        if (zip.contains(manifestName)) {
            collector.setWhere(manifestName);
            if (const auto bytes = readEntry(manifestName))
                manifest = readManifest(*bytes, collector);
        }
        QHash<QString, int> sections;
        // Tests are read before any item, so each item's section is known when that item is read.
        for (const QString& test : std::as_const(manifest.tests)) {
            collector.setWhere(test);
            if (zip.contains(test)) {
                if (const auto bytes = readEntry(test))
                    readTest(*bytes, test, sections, collector);
            }
        }
        // Without a manifest that lists items, every XML file that is an item counts, by name.
        const bool guess = manifest.items.isEmpty();
        QStringList files = manifest.items;
        if (guess) {
            for (const QString& name : zip.names()) {
                if (name.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive)
                    && name != manifestName)
                    files << name;
            }
            // Sorting by name fixes the order of guessed items, whatever order the archive holds
            // them in.
            files.sort();
        }
        // The loop ends once the collector reports that it has stopped.
        for (qsizetype i = 0; i < files.size() && !collector.stopped(); ++i) {
            // Each entry's name becomes `where`, so its problems and its items name their file.
            collector.setWhere(files[i]);
            if (!zip.contains(files[i])) {
                collector.fileProblem(0,
                    QStringLiteral("The package lists %1, but does not hold it.")
                        .arg(files[i].left(200)));
                continue;
            }
            if (const auto bytes = readEntry(files[i]))
                readItem(*bytes, collector, sections.value(files[i]), guess);
            // Progress counts files, not bytes.
            collector.progress(i + 1, files.size());
        }
        // Cleared so that the last problem, if any, concerns the package as a whole.
        collector.setWhere(QString());
        if (files.isEmpty())
            collector.fileProblem(0, QStringLiteral("The package holds no QTI items."));
    }

    // True when a text's white space would not survive as XHTML text: runs of spaces, tabs, spaces
    // at the ends of lines.
    bool needsPre(const QString& text)
    {
        // For example, "a  b", "x\ty" or a line " indented" needs <pre>; "one\ntwo" does not,
        // since writeBlock turns the line break into <br/>.
        if (text.contains(u'\t') || text.contains(QStringLiteral("  ")))
            return true;
        for (QStringView line : QStringView(text).split(u'\n')) {
            if (line.startsWith(u' ') || line.endsWith(u' '))
                return true;
        }
        return false;
    }

    // A text as block content: a paragraph with <br/> between its lines, or preformatted when its
    // white space matters.
    void writeBlock(QXmlStreamWriter& w, const QString& text)
    {
        if (needsPre(text)) {
            w.writeTextElement(QStringLiteral("pre"), text);
            return;
        }
        // Lines become character runs separated by <br/>, so "one\ntwo" is written as
        // <p>one<br/>two</p>.
        w.writeStartElement(QStringLiteral("p"));
        const QStringList lines = text.split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                w.writeEmptyElement(QStringLiteral("br"));
            w.writeCharacters(lines[i]);
        }
        w.writeEndElement();
    }

    // One item as an assessmentItem: choices get identifiers A, B, C, ... by position, and
    // correctResponse lists the same letters, so readItem maps them back index for index.
    QByteArray itemDocument(const Item& item, const QString& identifier, int number)
    {
        QByteArray out;
        QXmlStreamWriter w(&out);
        w.setAutoFormatting(true);
        w.setAutoFormattingIndent(2);
        w.writeStartDocument();
        w.writeDefaultNamespace(QtiNamespace);
        w.writeNamespace(XsiNamespace, QStringLiteral("xsi"));
        w.writeStartElement(QtiNamespace, QStringLiteral("assessmentItem"));
        w.writeAttribute(XsiNamespace, QStringLiteral("schemaLocation"),
            QtiNamespace
                + QStringLiteral(" http://www.imsglobal.org/xsd/qti/qtiv2p1/imsqti_v2p1.xsd"));
        w.writeAttribute(QStringLiteral("identifier"), identifier);
        w.writeAttribute(QStringLiteral("title"), QStringLiteral("Item %1").arg(number));
        w.writeAttribute(QStringLiteral("adaptive"), QStringLiteral("false"));
        w.writeAttribute(QStringLiteral("timeDependent"), QStringLiteral("false"));

        w.writeStartElement(QStringLiteral("responseDeclaration"));
        w.writeAttribute(QStringLiteral("identifier"), QStringLiteral("RESPONSE"));
        // The cardinality carries single or multiple, and readItem checks it before maxChoices.
        w.writeAttribute(QStringLiteral("cardinality"),
            item.multiple ? QStringLiteral("multiple") : QStringLiteral("single"));
        w.writeAttribute(QStringLiteral("baseType"), QStringLiteral("identifier"));
        w.writeStartElement(QStringLiteral("correctResponse"));
        for (int i = 0; i < item.correct.size(); ++i) {
            if (item.correct[i])
                w.writeTextElement(QStringLiteral("value"), QString(QChar(u'A' + i)));
        }
        w.writeEndElement();
        w.writeEndElement();
        w.writeStartElement(QStringLiteral("outcomeDeclaration"));
        w.writeAttribute(QStringLiteral("identifier"), QStringLiteral("SCORE"));
        w.writeAttribute(QStringLiteral("cardinality"), QStringLiteral("single"));
        w.writeAttribute(QStringLiteral("baseType"), QStringLiteral("float"));
        w.writeStartElement(QStringLiteral("defaultValue"));
        w.writeTextElement(QStringLiteral("value"), QStringLiteral("0"));
        w.writeEndElement();
        w.writeEndElement();
        // The FEEDBACK outcome, the step that sets it and the modalFeedback are written only when
        // the explanation is not empty.
        const bool explained = !item.explanation.isEmpty();
        if (explained) {
            w.writeEmptyElement(QStringLiteral("outcomeDeclaration"));
            w.writeAttribute(QStringLiteral("identifier"), QStringLiteral("FEEDBACK"));
            w.writeAttribute(QStringLiteral("cardinality"), QStringLiteral("single"));
            w.writeAttribute(QStringLiteral("baseType"), QStringLiteral("identifier"));
        }

        w.writeStartElement(QStringLiteral("itemBody"));
        writeBlock(w, item.question);
        w.writeStartElement(QStringLiteral("choiceInteraction"));
        w.writeAttribute(QStringLiteral("responseIdentifier"), QStringLiteral("RESPONSE"));
        w.writeAttribute(QStringLiteral("shuffle"), QStringLiteral("false"));
        // maxChoices is "1" for single and "0" for multiple; readItem reads anything but "1" as
        // multiple.
        w.writeAttribute(QStringLiteral("maxChoices"),
            item.multiple ? QStringLiteral("0") : QStringLiteral("1"));
        for (int i = 0; i < item.choices.size(); ++i) {
            w.writeStartElement(QStringLiteral("simpleChoice"));
            w.writeAttribute(QStringLiteral("identifier"), QString(QChar(u'A' + i)));
            writeBlock(w, item.choices[i]);
            w.writeEndElement();
        }
        w.writeEndElement();
        w.writeEndElement();

        // Full marks for exactly the correct choices; the explanation is shown after any answer.
        w.writeStartElement(QStringLiteral("responseProcessing"));
        w.writeStartElement(QStringLiteral("responseCondition"));
        w.writeStartElement(QStringLiteral("responseIf"));
        w.writeStartElement(QStringLiteral("match"));
        w.writeEmptyElement(QStringLiteral("variable"));
        w.writeAttribute(QStringLiteral("identifier"), QStringLiteral("RESPONSE"));
        w.writeEmptyElement(QStringLiteral("correct"));
        w.writeAttribute(QStringLiteral("identifier"), QStringLiteral("RESPONSE"));
        w.writeEndElement();
        w.writeStartElement(QStringLiteral("setOutcomeValue"));
        w.writeAttribute(QStringLiteral("identifier"), QStringLiteral("SCORE"));
        w.writeStartElement(QStringLiteral("baseValue"));
        w.writeAttribute(QStringLiteral("baseType"), QStringLiteral("float"));
        w.writeCharacters(QStringLiteral("1"));
        w.writeEndElement();
        w.writeEndElement();
        w.writeEndElement(); // responseIf
        w.writeEndElement(); // responseCondition
        // Set outside the responseCondition, so the explanation is shown whether or not the answer
        // matched.
        if (explained) {
            w.writeStartElement(QStringLiteral("setOutcomeValue"));
            w.writeAttribute(QStringLiteral("identifier"), QStringLiteral("FEEDBACK"));
            w.writeStartElement(QStringLiteral("baseValue"));
            w.writeAttribute(QStringLiteral("baseType"), QStringLiteral("identifier"));
            w.writeCharacters(QStringLiteral("EXPLANATION"));
            w.writeEndElement();
            w.writeEndElement();
        }
        w.writeEndElement(); // responseProcessing

        if (explained) {
            w.writeStartElement(QStringLiteral("modalFeedback"));
            w.writeAttribute(QStringLiteral("outcomeIdentifier"), QStringLiteral("FEEDBACK"));
            // The identifier EXPLANATION matches the value set above, and the word it holds makes
            // explanationOf prefer this feedback when the file is read back.
            w.writeAttribute(QStringLiteral("identifier"), QStringLiteral("EXPLANATION"));
            w.writeAttribute(QStringLiteral("showHide"), QStringLiteral("show"));
            w.writeAttribute(QStringLiteral("title"), QStringLiteral("Explanation"));
            writeBlock(w, item.explanation);
            w.writeEndElement();
        }
        w.writeEndElement();
        w.writeEndDocument();
        return out;
    }
} // namespace

void readQti(const QByteArray& data, Collector& collector)
{
    // Bytes that start with "PK", the ZIP signature, are read as a content package; anything else
    // is read as one item document, with every problem reported and section 0.
    if (data.startsWith("PK"))
        readPackage(data, collector);
    else
        readItem(data, collector, 0, false);
}

QByteArray writeQti(const QList<Item>& items)
{
    // Checked before anything is built; the AppError carries the message for the user.
    if (items.size() > MaxPackageItems)
        throw AppError(QStringLiteral("A QTI package can hold at most %L1 items; the question set "
                                      "has %L2.")
                           .arg(MaxPackageItems)
                           .arg(items.size()));
    ZipWriter zip;
    QStringList identifiers;
    QStringList files;
    for (qsizetype i = 0; i < items.size(); ++i) {
        // Identifiers are padded with zeros to five digits: the first item is item00001 in
        // items/item00001.xml, which keeps the names sorting in item order.
        identifiers << QStringLiteral("item%1").arg(i + 1, 5, 10, QLatin1Char('0'));
        files << QStringLiteral("items/%1.xml").arg(identifiers.last());
    }

    // The test: one assessmentSection for each run of items of one section.
    QByteArray test;
    {
        QXmlStreamWriter w(&test);
        w.setAutoFormatting(true);
        w.setAutoFormattingIndent(2);
        w.writeStartDocument();
        w.writeDefaultNamespace(QtiNamespace);
        w.writeStartElement(QtiNamespace, QStringLiteral("assessmentTest"));
        w.writeAttribute(QStringLiteral("identifier"), QStringLiteral("korvane-question-set"));
        w.writeAttribute(QStringLiteral("title"), QStringLiteral("Korvane question set"));
        w.writeStartElement(QStringLiteral("testPart"));
        w.writeAttribute(QStringLiteral("identifier"), QStringLiteral("part1"));
        w.writeAttribute(QStringLiteral("navigationMode"), QStringLiteral("nonlinear"));
        w.writeAttribute(QStringLiteral("submissionMode"), QStringLiteral("simultaneous"));
        int section = -1;
        int runs = 0;
        for (qsizetype i = 0; i < items.size(); ++i) {
            // A new assessmentSection starts at the first item and at each change of section, so
            // sections 1, 1, 2, 1 give three sections, section1 to section3.
            if (items[i].section != section || runs == 0) {
                if (runs > 0)
                    w.writeEndElement();
                section = items[i].section;
                ++runs;
                // The title is the section's name, which readTest turns back into the section; an
                // empty name is written as "Other".
                const QString title = SectionNames::name(section);
                w.writeStartElement(QStringLiteral("assessmentSection"));
                w.writeAttribute(
                    QStringLiteral("identifier"), QStringLiteral("section%1").arg(runs));
                w.writeAttribute(
                    QStringLiteral("title"), title.isEmpty() ? QStringLiteral("Other") : title);
                w.writeAttribute(QStringLiteral("visible"), QStringLiteral("true"));
            }
            w.writeEmptyElement(QStringLiteral("assessmentItemRef"));
            w.writeAttribute(QStringLiteral("identifier"), identifiers[i]);
            // The href is relative to test.xml at the root, so readTest resolves it to the same
            // name as the manifest's entry for the item.
            w.writeAttribute(QStringLiteral("href"), files[i]);
        }
        // Closes the last section; with no items, none was opened.
        if (runs > 0)
            w.writeEndElement();
        w.writeEndElement(); // testPart
        w.writeEndElement();
        w.writeEndDocument();
    }

    QByteArray manifest;
    {
        QXmlStreamWriter w(&manifest);
        w.setAutoFormatting(true);
        w.setAutoFormattingIndent(2);
        w.writeStartDocument();
        w.writeDefaultNamespace(PackageNamespace);
        w.writeNamespace(XsiNamespace, QStringLiteral("xsi"));
        w.writeStartElement(PackageNamespace, QStringLiteral("manifest"));
        w.writeAttribute(QStringLiteral("identifier"), QStringLiteral("KORVANE-QUESTION-SET"));
        w.writeAttribute(XsiNamespace, QStringLiteral("schemaLocation"),
            PackageNamespace
                + QStringLiteral(
                    " http://www.imsglobal.org/xsd/qti/qtiv2p1/qtiv2p1_imscpv1p2_v1p0.xsd"));
        w.writeStartElement(QStringLiteral("metadata"));
        w.writeTextElement(QStringLiteral("schema"), QStringLiteral("QTIv2.1 Package"));
        w.writeTextElement(QStringLiteral("schemaversion"), QStringLiteral("1.0.0"));
        w.writeEndElement();
        w.writeEmptyElement(QStringLiteral("organizations"));
        w.writeStartElement(QStringLiteral("resources"));
        w.writeStartElement(QStringLiteral("resource"));
        w.writeAttribute(QStringLiteral("identifier"), QStringLiteral("test"));
        w.writeAttribute(QStringLiteral("type"), QStringLiteral("imsqti_test_xmlv2p1"));
        w.writeAttribute(QStringLiteral("href"), QStringLiteral("test.xml"));
        w.writeEmptyElement(QStringLiteral("file"));
        w.writeAttribute(QStringLiteral("href"), QStringLiteral("test.xml"));
        // The test resource lists each item as a dependency by identifier; each item then gets its
        // own resource, whose href and file name the same entry.
        for (const QString& identifier : std::as_const(identifiers)) {
            w.writeEmptyElement(QStringLiteral("dependency"));
            w.writeAttribute(QStringLiteral("identifierref"), identifier);
        }
        w.writeEndElement();
        for (qsizetype i = 0; i < items.size(); ++i) {
            w.writeStartElement(QStringLiteral("resource"));
            w.writeAttribute(QStringLiteral("identifier"), identifiers[i]);
            w.writeAttribute(QStringLiteral("type"), QStringLiteral("imsqti_item_xmlv2p1"));
            w.writeAttribute(QStringLiteral("href"), files[i]);
            w.writeEmptyElement(QStringLiteral("file"));
            w.writeAttribute(QStringLiteral("href"), files[i]);
            w.writeEndElement();
        }
        w.writeEndElement(); // resources
        w.writeEndElement();
        w.writeEndDocument();
    }

    // Entries go into the archive in this order: manifest, test, then the items in list order.
    zip.add(QStringLiteral("imsmanifest.xml"), manifest);
    zip.add(QStringLiteral("test.xml"), test);
    for (qsizetype i = 0; i < items.size(); ++i)
        zip.add(files[i], itemDocument(items[i], identifiers[i], int(i + 1)));
    return zip.finish();
}

} // namespace Interchange
