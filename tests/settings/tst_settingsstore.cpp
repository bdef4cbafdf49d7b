/*
 * Tests the per-user options store: how stored text loads into a Settings record, the helpers
 * behind that (readSettings, textOf, parseDecimal), the ordered text that save writes, and how
 * saving behaves on damaged, unreadable, read-only or full stores and when killed mid-write. Table
 * rows write raw bytes with writeFile, load them through SettingsStore, and read one option back
 * by name through fieldOf. Each case gets its own file from newPath inside one temporary folder
 * created for the whole run. main doubles as the child writer for the kill test: given
 * --save-forever and a path, it alternates two sets through saveForever until killed.
 */
#include "TestSupport.h"

#include "settings/SettingsStore.h"
#include "settings/SystemDirs.h"
#include "store/AppError.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// Registers Settings with Qt's meta-type system so the record can be carried in a QVariant.
Q_DECLARE_METATYPE(Settings)

namespace {
// One option of the record by a readable name, so that a table row can say what it expects.
QVariant fieldOf(const Settings& s, const QString& field)
{
    // Maps a part name to one member of a FontSetting; an unknown part yields an invalid QVariant,
    // which storedText rejects through its isValid check, so a misspelt field in a table row fails
    // instead of passing.
    const auto font = [&](const FontSetting& f, const QString& part) -> QVariant {
        if (part == u"name")
            return f.name;
        if (part == u"color")
            return f.color;
        if (part == u"size")
            return f.size;
        if (part == u"bold")
            return f.bold;
        if (part == u"italic")
            return f.italic;
        return {};
    };
    // Takes the text after the first dot, so "EXP.color" gives "color"; for undotted names such as
    // "TimerOn" the part is empty and unused.
    const QString part = field.section(QLatin1Char('.'), 1);
    // The prefixes are matched with their dot, so "A." and "EXP." never match each other's fields.
    if (field.startsWith(u"Q."))
        return font(s.QuestionFont, part);
    if (field.startsWith(u"A."))
        return font(s.AnswersFont, part);
    if (field.startsWith(u"EXP."))
        return font(s.ExplanationFont, part);
    if (field == u"ShowLearnBtn")
        return s.ShowLearnBtn;
    if (field == u"TimerOn")
        return s.TimerOn;
    if (field == u"ShowCalcBtn")
        return s.ShowCalcBtn;
    if (field == u"DefaultTime")
        return s.DefaultTime;
    if (field == u"CalcPath")
        return s.CalcPath;
    // Unmatched names also give an invalid QVariant, which fails the calling row.
    return {};
}

// Creates the parent folders first, because newPath names a subfolder that does not exist yet. A
// failed check records the failure and returns from this helper only.
void writeFile(const QString& path, const QByteArray& content)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    // Comparing the byte count makes a short write fail here instead of leaving a partial file for
    // the case to read.
    QCOMPARE(file.write(content), content.size());
}

// Every option set away from its default, so that a round trip shows each one.
Settings unusualSettings(const QString& calcPath)
{
    Settings s;
    // The colours exercise both encodings: 0x0000FF is written as "255", 0x808000 as "8421376",
    // and 0x80000008, with its top bit set, as the signed "-2147483640".
    s.QuestionFont = { QStringLiteral("Verdana"), 0x0000FF, 14, true, false };
    s.AnswersFont = { QStringLiteral("Arial"), 0x80000008, 9, false, true };
    s.ExplanationFont = { QStringLiteral("Courier New"), 0x808000, 22, true, true };
    // Each switch and the time are set against their defaults (learn off, timer on, calculator on,
    // 90), so a value the store dropped would show up as a difference.
    s.ShowLearnBtn = true;
    s.TimerOn = false;
    s.ShowCalcBtn = false;
    s.DefaultTime = 240;
    s.CalcPath = calcPath;
    return s;
}

// A second set in which every value differs from the first one, for telling the two apart.
Settings otherSettings(const QString& calcPath)
{
    Settings s;
    s.QuestionFont = { QStringLiteral("Arial"), 0x00FF00, 11, false, true };
    s.AnswersFont = { QStringLiteral("Verdana"), 0x123456, 12, true, false };
    s.ExplanationFont = { QStringLiteral("Times New Roman"), 0x000080, 13, false, false };
    s.ShowLearnBtn = false;
    s.TimerOn = true;
    s.ShowCalcBtn = true;
    s.DefaultTime = 17;
    // The suffix keeps the path different from the first set too, so no option matches between the
    // two.
    s.CalcPath = calcPath + QStringLiteral("-other");
    return s;
}

// An unopenable or missing file gives empty bytes, so "no file" compares equal to "no file" in the
// read-only and full-disk cases.
QByteArray fileContent(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns 0 when stat fails, which the caller checks for, so a failed lookup cannot pass as a
// changed inode.
ino_t inodeOf(const QString& path)
{
    struct stat st { };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// Run as a child process by the kill test: saves the two sets in turn, for ever.
int saveForever(const QString& path)
{
    // Both sets are built once; the loop then only saves.
    const Settings sets[2] = { unusualSettings(QStringLiteral("/opt/calc")),
        otherSettings(QStringLiteral("/opt/calc")) };
    // The counter is unsigned so it wraps instead of overflowing; n % 2 alternates between the two
    // sets.
    for (unsigned n = 0;; ++n) {
        // A store is built and destroyed on each turn, so every save opens and closes the file in
        // full.
        SettingsStore(path).save(sets[n % 2]);
        // The line is printed once, after the first save has returned; the parent waits for it
        // before choosing when to kill.
        if (n == 0) {
            std::fputs("saving\n", stdout);
            std::fflush(stdout);
        }
    }
}
} // namespace

// The per-user options store: what each stored text reads as, writing, and damaged files.
class TestSettingsStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every case puts its files inside m_dir, so an invalid temporary folder must stop the run
    // here.
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        QVERIFY(m_dir.isValid());
    }

    void defaultStoreIsTheUsersConfigurationFile()
    {
        // Test mode puts the configuration folder aside, so looking here touches nothing real.
        const QString folder
            = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        // In Qt's test mode standard paths lie under a .qttest folder; this check keeps the
        // default store from touching the user's real file.
        QVERIFY(folder.contains(QLatin1String(".qttest")));
        QCOMPARE(SettingsStore::defaultFilePath(), folder + QStringLiteral("/Korvane 4.0.conf"));
        // A store built without a path uses the default file path.
        SettingsStore store;
        QCOMPARE(store.location(), SettingsStore::defaultFilePath());
    }

    void emptyStoreGivesDefaultsAndWritesNothing()
    {
        const QString path = newPath();
        // The folder need not exist; the default calculator path is only derived from its name.
        const QString windowsDir = m_dir.filePath(QStringLiteral("nocalc"));
        const Settings s = SettingsStore(path).load(windowsDir);

        QCOMPARE(
            s.QuestionFont, (FontSetting { QStringLiteral("MS Sans Serif"), 0, 10, false, false }));
        QCOMPARE(
            s.AnswersFont, (FontSetting { QStringLiteral("MS Sans Serif"), 0, 10, false, false }));
        // The explanation face's default colour is 8388608, that is 0x800000; the rows "colour
        // hex" and "colour missing" expect the same value.
        QCOMPARE(s.ExplanationFont,
            (FontSetting { QStringLiteral("MS Sans Serif"), 8388608, 10, false, false }));
        QCOMPARE(s.ShowLearnBtn, false);
        QCOMPARE(s.TimerOn, true);
        QCOMPARE(s.ShowCalcBtn, true);
        QCOMPARE(s.DefaultTime, 90);
        QCOMPARE(s.CalcPath, SystemDirs::defaultCalcPath(windowsDir));
        QCOMPARE(s, SettingsStore::defaults(windowsDir));
        // Loading alone must not create the file.
        QVERIFY(!QFile::exists(path));
    }

    void storedText_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected");

        // Builds one row; the field name is Latin-1 text matching the names fieldOf knows.
        const auto row = [](const char* name, const QByteArray& content, const char* field,
                             const QVariant& expected) {
            QTest::newRow(name) << content << QString::fromLatin1(field) << expected;
        };
        // Wraps value lines in the [Options] group header and ends them with a newline.
        const auto opt = [](const QByteArray& lines) { return "[Options]\n" + lines + "\n"; };

        // Face names: an empty one keeps the design face, a long one is cut to 31 characters.
        row("name", opt("QFontName=Arial"), "Q.name", QStringLiteral("Arial"));
        row("name empty keeps face", opt("QFontName="), "Q.name", QStringLiteral("MS Sans Serif"));
        // Forty characters come back as the first 31.
        row("name long", opt("AFontName=" + QByteArray(40, 'W')), "A.name", QString(31, u'W'));
        // Ten megabytes still come back as 31 characters, so the length limit holds however long
        // the stored text is.
        row("name 10 MB", opt("EXPFontName=" + QByteArray(10 * 1024 * 1024, 'v')), "EXP.name",
            QString(31, u'v'));
        row("name with spaces", opt("EXPFontName=Times New Roman"), "EXP.name",
            QStringLiteral("Times New Roman"));

        // Colours are signed decimal text; system colours come back with the top bit.
        row("colour", opt("QFontColor=255"), "Q.color", QVariant::fromValue(quint32(255)));
        // 8388608 is 0x800000: plain decimal text is stored as its value.
        row("colour navy", opt("AFontColor=8388608"), "A.color",
            QVariant::fromValue(quint32(0x800000)));
        // Read as a signed 32-bit number, -2147483640 is 2^32 − 2147483640 = 2147483656 =
        // 0x80000008 once viewed unsigned.
        row("colour system", opt("AFontColor=-2147483640"), "A.color",
            QVariant::fromValue(quint32(0x80000008)));
        // The 0 is the question face's default colour, not a zero for bad text: the hex row below
        // gives 8388608 because that is the explanation face's default.
        row("colour text", opt("QFontColor=abc"), "Q.color", QVariant::fromValue(quint32(0)));
        row("colour hex", opt("EXPFontColor=$FF"), "EXP.color",
            QVariant::fromValue(quint32(8388608)));
        // Only the question colour is stored, so the explanation colour keeps its own default.
        row("colour missing", opt("QFontColor=255"), "EXP.color",
            QVariant::fromValue(quint32(8388608)));

        // Sizes: any 32-bit decimal number is kept; anything else is the default.
        row("size", opt("QFontSize=12"), "Q.size", 12);
        // A leading plus sign is accepted, as parseDecimal also shows.
        row("size plus sign", opt("QFontSize=+14"), "Q.size", 14);
        row("size negative", opt("AFontSize=-5"), "A.size", -5);
        row("size largest", opt("AFontSize=2147483647"), "A.size", 2147483647);
        row("size too large", opt("QFontSize=99999999999999999999"), "Q.size", 10);
        // 2147483648 is one past the largest 32-bit value, so the default 10 is used rather than a
        // wrapped number.
        row("size just too large", opt("QFontSize=2147483648"), "Q.size", 10);
        row("size exponent", opt("EXPFontSize=1e3"), "EXP.size", 10);
        row("size hex", opt("EXPFontSize=0x10"), "EXP.size", 10);
        row("size fraction", opt("EXPFontSize=10.5"), "EXP.size", 10);
        row("size empty", opt("EXPFontSize="), "EXP.size", 10);
        row("size sign only", opt("EXPFontSize=-"), "EXP.size", 10);
        // Ten megabytes of sevens overflow 32 bits and give the default, without the parse
        // wrapping round.
        row("size 10 MB of digits", opt("QFontSize=" + QByteArray(10 * 1024 * 1024, '7')), "Q.size",
            10);

        // Style flags are numbers: anything but 0 is true, a non-number is the default (plain).
        row("bold 1", opt("QFontBold=1"), "Q.bold", true);
        row("bold 0 stays plain", opt("QFontBold=0"), "Q.bold", false);
        row("bold 2", opt("AFontBold=2"), "A.bold", true);
        // Any non-zero number is true, negatives included.
        row("bold -1", opt("AFontBold=-1"), "A.bold", true);
        row("bold x", opt("EXPFontBold=x"), "EXP.bold", false);
        // "true" is not a number, so the default (plain) applies.
        row("bold true", opt("EXPFontBold=true"), "EXP.bold", false);
        row("italic 5", opt("QFontItalic=5"), "Q.italic", true);
        row("italic 0", opt("AFontItalic=0"), "A.italic", false);
        // A number that overflows 32 bits is not "non-zero"; it fails to parse and gives the
        // default false.
        row("italic huge", opt("EXPFontItalic=99999999999999999999"), "EXP.italic", false);

        // The switches and the time.
        row("learn 1", opt("ShowLearnBtn=1"), "ShowLearnBtn", true);
        row("learn x", opt("ShowLearnBtn=x"), "ShowLearnBtn", false);
        row("learn 7", opt("ShowLearnBtn=7"), "ShowLearnBtn", true);
        row("timer 0", opt("TimerOn=0"), "TimerOn", false);
        row("timer 5", opt("TimerOn=5"), "TimerOn", true);
        // Unparsable text keeps the timer's default, which is on.
        row("timer x", opt("TimerOn=x"), "TimerOn", true);
        // "00" parses as zero, so the timer is off.
        row("timer 00", opt("TimerOn=00"), "TimerOn", false);
        row("calc 0", opt("ShowCalcBtn=0"), "ShowCalcBtn", false);
        row("calc abc", opt("ShowCalcBtn=abc"), "ShowCalcBtn", true);
        row("time", opt("DefaultTime=45"), "DefaultTime", 45);
        row("time abc", opt("DefaultTime=abc"), "DefaultTime", 90);
        // The time has no range check: a negative number is kept as it stands.
        row("time negative", opt("DefaultTime=-3"), "DefaultTime", -3);
        row("time smallest", opt("DefaultTime=-2147483648"), "DefaultTime", qint32(-2147483648LL));
        // One below the smallest 32-bit value fails to parse, giving the default 90.
        row("time below smallest", opt("DefaultTime=-2147483649"), "DefaultTime", 90);
        row("time with unit", opt("DefaultTime=45min"), "DefaultTime", 90);
        // Spaces around an unquoted value are dropped before the number is parsed; parseDecimal
        // itself rejects leading and trailing spaces, so the trimming happens on the way from file
        // to text.
        row("time spaces around", opt("DefaultTime=   60   "), "DefaultTime", 60);
        // A space inside the digits is not trimmed, so the text is not a number.
        row("time inner space", opt("DefaultTime=6 0"), "DefaultTime", 90);
        // Only ASCII digits count; other scripts' digits give the default.
        row("time arabic digits", opt("DefaultTime=\xd9\xa4\xd9\xa5"), "DefaultTime", 90);

        // The calculator path is text as it stands, however it looks.
        row("path", opt("CalcPath=/opt/calc/bin/calc"), "CalcPath",
            QStringLiteral("/opt/calc/bin/calc"));
        row("path empty", opt("CalcPath="), "CalcPath", QString());
        // One pair of surrounding quotes is removed and the spaces inside them are kept, unlike
        // the unquoted time row above.
        row("path quoted spaces", opt("CalcPath=\"  /my calc/x  \""), "CalcPath",
            QStringLiteral("  /my calc/x  "));
        row("path windows", opt("CalcPath=C:\\WINDOWS\\Calc.exe"), "CalcPath",
            QStringLiteral("C:\\WINDOWS\\Calc.exe"));
        // A comma does not split the value into a list.
        row("path with comma", opt("CalcPath=/opt/a,b/calc"), "CalcPath",
            QStringLiteral("/opt/a,b/calc"));
        // Stored bytes are decoded as UTF-8.
        row("path utf-8", opt("CalcPath=/opt/r\xc3\xa9gle/calc"), "CalcPath",
            QStringLiteral("/opt/r\u00e9gle/calc"));
        // Qt's own INI reader would decode this into a list; here it is only text.
        static const char variantText[] = "@Variant(\0\0\0\x0b\xff\xff\xff\xff)";
        // Building from an explicit length keeps the embedded NUL bytes and drops only the array's
        // terminator; building from the pointer alone would stop at the first NUL.
        const QByteArray variant(variantText, sizeof variantText - 1);
        row("path variant text", opt("CalcPath=" + variant), "CalcPath",
            QString::fromUtf8(variant));
        // The calculator path is not cut the way face names are: all ten megabytes come back.
        row("path 10 MB", opt("CalcPath=/" + QByteArray(10 * 1024 * 1024, 'p')), "CalcPath",
            QString(u'/') + QString(10 * 1024 * 1024, u'p'));

        // Where a value is looked for.
        row("other group", "[Other]\nQFontName=Arial\n", "Q.name", QStringLiteral("MS Sans Serif"));
        row("no group", "QFontName=Arial\n", "Q.name", QStringLiteral("MS Sans Serif"));
        // Only the [Options] group is read, so the same key in a later group does not replace it.
        row("later group wins nothing", "[Options]\nQFontSize=12\n[Else]\nQFontSize=20\n", "Q.size",
            12);
        // Carriage returns before line ends are not part of the value: "0" still turns the timer
        // off.
        row("windows line ends", "[Options]\r\nQFontSize=16\r\nTimerOn=0\r\n", "TimerOn", false);
        // A line starting with a semicolon is a comment and sets nothing.
        row("comment line", opt("; QFontSize=30\nQFontSize=11"), "Q.size", 11);
        // When a key appears twice, its later copy is the one read.
        row("last copy counts", opt("QFontSize=11\nQFontSize=13"), "Q.size", 13);
        // A last line without a newline is still read.
        row("truncated value", "[Options]\nQFontName=Ari", "Q.name", QStringLiteral("Ari"));
        // A half-written group header at the end does not lose values read before it.
        row("truncated group", "[Options]\nTimerOn=0\n[Opt", "TimerOn", false);
        // A line cut off before its equals sign sets nothing.
        row("truncated name", "[Options]\nTimerOn=0\nDefaul", "DefaultTime", 90);
    }

    void storedText()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);

        const QString path = newPath();
        writeFile(path, content);
        // m_dir stands in as the folder the default calculator path is derived from.
        const Settings loaded = SettingsStore(path).load(m_dir.path());
        const QVariant actual = fieldOf(loaded, field);
        QVERIFY2(actual.isValid(), qPrintable(field));
        // Very long strings are compared by length and then with QVERIFY, because QCOMPARE would
        // print both multi-megabyte values on a failure.
        if (actual.metaType().id() == QMetaType::QString && actual.toString().size() > 1000) {
            QCOMPARE(actual.toString().size(), expected.toString().size());
            QVERIFY(actual.toString() == expected.toString());
        } else {
            QCOMPARE(actual, expected);
        }
    }

    void valueThatIsNotTextGivesItsDefault()
    {
        // The registry can hold numbers and lists; only text values are read.
        const QMap<QString, QVariant> values {
            { QStringLiteral("QFontName"), QByteArray("Arial") },
            { QStringLiteral("QFontSize"), 14 },
            { QStringLiteral("QFontBold"), QStringLiteral("1") },
            { QStringLiteral("AFontColor"), QStringList { QStringLiteral("255") } },
            { QStringLiteral("AFontSize"), QStringLiteral("16") },
            { QStringLiteral("TimerOn"), 0 },
            { QStringLiteral("ShowCalcBtn"), QStringLiteral("0") },
            { QStringLiteral("DefaultTime"), 45LL },
            { QStringLiteral("ShowLearnBtn"), QVariant() },
            { QStringLiteral("CalcPath"), QStringList { QStringLiteral("/opt/calc") } },
        };
        // readSettings takes a name-to-value lookup, so the text rules can be checked against
        // values no file could hold.
        const Settings s = SettingsStore::readSettings(
            [&](const QString& name) { return values.value(name); }, QStringLiteral("/nowhere"));
        // Only QString values count: bytes, ints, 64-bit ints, lists and an empty QVariant all
        // give defaults (face, size 10, colour 0, timer on, time 90, learn off), while "1", "16"
        // and "0" given as text are applied.
        QCOMPARE(s.QuestionFont.name, QStringLiteral("MS Sans Serif"));
        QCOMPARE(s.QuestionFont.size, 10);
        QCOMPARE(s.QuestionFont.bold, true);
        QCOMPARE(s.AnswersFont.color, quint32(0));
        QCOMPARE(s.AnswersFont.size, 16);
        QCOMPARE(s.TimerOn, true);
        QCOMPARE(s.ShowCalcBtn, false);
        QCOMPARE(s.DefaultTime, 90);
        QCOMPARE(s.ShowLearnBtn, false);
        QCOMPARE(s.CalcPath, SystemDirs::defaultCalcPath(QStringLiteral("/nowhere")));
    }

    void textOf_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("isText");
        // Only a QString is text; an empty QString still counts, while numbers, bytes, lists and
        // nothing do not.
        QTest::newRow("text") << QVariant(QStringLiteral("12")) << true;
        QTest::newRow("empty text") << QVariant(QString()) << true;
        QTest::newRow("number") << QVariant(12) << false;
        QTest::newRow("64-bit number") << QVariant(12LL) << false;
        QTest::newRow("bytes") << QVariant(QByteArray("12")) << false;
        QTest::newRow("list") << QVariant(QStringList { QStringLiteral("12") }) << false;
        QTest::newRow("nothing") << QVariant() << false;
    }

    void textOf()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, isText);
        const std::optional<QString> text = SettingsStore::textOf(value);
        QCOMPARE(text.has_value(), isText);
        // When text is returned it is the QString unchanged.
        if (isText)
            QCOMPARE(*text, value.toString());
    }

    void parseDecimal_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("value");
        QTest::newRow("zero") << "0" << true << 0;
        // Leading zeros are allowed and do not count against the 32-bit range.
        QTest::newRow("leading zeros") << "000123" << true << 123;
        QTest::newRow("plus") << "+7" << true << 7;
        QTest::newRow("minus") << "-7" << true << -7;
        QTest::newRow("largest") << "2147483647" << true << 2147483647;
        // The smallest 32-bit value is accepted, one below it is not.
        QTest::newRow("smallest") << "-2147483648" << true << int(-2147483648LL);
        QTest::newRow("over") << "2147483648" << false << 0;
        QTest::newRow("under") << "-2147483649" << false << 0;
        QTest::newRow("twenty digits") << "99999999999999999999" << false << 0;
        // 5000 zeros followed by a 5 parse as 5, because only significant digits can overflow.
        QTest::newRow("many zeros") << QString(5000, u'0') + u'5' << true << 5;
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("sign only") << "+" << false << 0;
        QTest::newRow("two signs") << "--1" << false << 0;
        // Spaces on either side are rejected here; trimming, where it happens, is the caller's
        // job.
        QTest::newRow("space before") << " 1" << false << 0;
        QTest::newRow("space after") << "1 " << false << 0;
        QTest::newRow("hex") << "0x1F" << false << 0;
        // A dollar-sign hex form is rejected just like the 0x form.
        QTest::newRow("delphi hex") << "$1F" << false << 0;
        QTest::newRow("fraction") << "1.0" << false << 0;
        QTest::newRow("letters") << "abc" << false << 0;
        // A fullwidth digit is not an ASCII digit and is rejected.
        QTest::newRow("fullwidth digit") << QStringLiteral("\uff11") << false << 0;
    }

    void parseDecimal()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, value);
        const std::optional<qint32> parsed = SettingsStore::parseDecimal(text);
        QCOMPARE(parsed.has_value(), ok);
        if (ok)
            QCOMPARE(*parsed, value);
    }

    void valuesAreWrittenInOrderAsText()
    {
        const Settings s = unusualSettings(QStringLiteral("/opt/calc"));
        // The list is compared in order, so the position of every key matters, including
        // DefaultTime between QFontSize and QFontBold. Flags are written as "1" or "0" and colours
        // as signed decimals, so 0x80000008 becomes "-2147483640" and 0x808000 becomes "8421376".
        const QList<std::pair<QString, QString>> expected {
            { "QFontName", "Verdana" },
            { "QFontColor", "255" },
            { "QFontSize", "14" },
            { "DefaultTime", "240" },
            { "QFontBold", "1" },
            { "QFontItalic", "0" },
            { "AFontName", "Arial" },
            { "AFontColor", "-2147483640" },
            { "AFontSize", "9" },
            { "AFontBold", "0" },
            { "AFontItalic", "1" },
            { "EXPFontName", "Courier New" },
            { "EXPFontColor", "8421376" },
            { "EXPFontSize", "22" },
            { "EXPFontBold", "1" },
            { "EXPFontItalic", "1" },
            { "ShowLearnBtn", "1" },
            { "TimerOn", "0" },
            { "ShowCalcBtn", "0" },
            { "CalcPath", "/opt/calc" },
        };
        QCOMPARE(SettingsStore::storedValues(s), expected);
    }

    void roundTripOfAllValues_data()
    {
        // The paths carry characters that INI text treats specially (quotes, backslashes, line
        // breaks, brackets, equals signs, semicolons, an at sign), and each must come back
        // exactly.
        QTest::addColumn<QString>("calcPath");
        QTest::newRow("plain") << QStringLiteral("/usr/bin/kcalc");
        QTest::newRow("spaces and quotes") << QStringLiteral("/opt/my \"calc\"/it's here");
        QTest::newRow("leading and trailing spaces") << QStringLiteral("  /opt/calc  ");
        // Quotes around the whole path must survive the trip, even though a quoted stored value is
        // unquoted when read.
        QTest::newRow("quoted whole") << QStringLiteral("\"/opt/calc\"");
        QTest::newRow("backslashes") << QStringLiteral("C:\\WINDOWS\\n\\Calc.exe");
        QTest::newRow("line breaks and tab") << QStringLiteral("/opt/a\nb\rc\td");
        QTest::newRow("group-like") << QStringLiteral("[Options]");
        QTest::newRow("equals and semicolon") << QStringLiteral("; a=b # c");
        QTest::newRow("at sign") << QStringLiteral("@Variant(x)");
        QTest::newRow("unicode") << QStringLiteral("/opt/\u00e9\u4e2d\U0001F5A9/calc");
        QTest::newRow("empty") << QString();
    }

    void roundTripOfAllValues()
    {
        QFETCH(QString, calcPath);
        const QString path = newPath();
        const Settings written = unusualSettings(calcPath);
        {
            SettingsStore store(path);
            store.save(written);
        }
        QVERIFY(QFile::exists(path));
        const Settings loaded = SettingsStore(path).load(m_dir.path());
        QCOMPARE(loaded.QuestionFont, written.QuestionFont);
        QCOMPARE(loaded.AnswersFont, written.AnswersFont);
        QCOMPARE(loaded.ExplanationFont, written.ExplanationFont);
        QCOMPARE(loaded.CalcPath, written.CalcPath);
        QCOMPARE(loaded, written);

        // Every one of the twenty values is in the file, as text.
        SettingsStore reread(path);
        // Each name reads back as exactly the text storedValues produced for it.
        for (const auto& [name, text] : SettingsStore::storedValues(written))
            QCOMPARE(reread.readText(name), std::optional<QString>(text));
    }

    void savedFileIsPlainText()
    {
        const QString path = newPath();
        SettingsStore(path).save(unusualSettings(QStringLiteral("/opt/calc")));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        // The group header is the first line, with nothing before it.
        QVERIFY(content.startsWith("[Options]\n"));
        QVERIFY(content.contains("\nQFontName=Verdana\n"));
        QVERIFY(content.contains("\nAFontColor=-2147483640\n"));
        QVERIFY(content.contains("\nShowCalcBtn=0\n"));
        QVERIFY(content.contains("\nCalcPath=/opt/calc\n"));
        // 21 line ends are the header plus one line for each of the 20 values, so no blank or
        // extra lines are written.
        QCOMPARE(content.count('\n'), 21);
    }

    void saveReplacesEarlierValues()
    {
        const QString path = newPath();
        // Only two keys are stored; loading fills the rest from defaults, and the save below must
        // overwrite both stored ones.
        writeFile(path, "[Options]\nDefaultTime=12\nTimerOn=0\n");
        Settings s = SettingsStore(path).load(m_dir.path());
        QCOMPARE(s.DefaultTime, 12);
        s.DefaultTime = 100;
        s.TimerOn = true;
        SettingsStore(path).save(s);
        const Settings again = SettingsStore(path).load(m_dir.path());
        QCOMPARE(again.DefaultTime, 100);
        QCOMPARE(again.TimerOn, true);
    }

    void damagedFileLoadsDefaults_data()
    {
        QTest::addColumn<QByteArray>("content");

        // A fixed seed makes the binary row the same bytes on every run.
        QRandomGenerator random(20240601);
        QByteArray binary(64 * 1024, Qt::Uninitialized);
        for (char& c : binary)
            c = char(random.bounded(256));
        QTest::newRow("binary") << binary;
        QTest::newRow("nul bytes") << QByteArray(4096, '\0');
        // The length is given because of the embedded NULs: 11 + 11 + 15 = 37 bytes. Names
        // containing NUL match no key, so nothing is applied.
        QTest::newRow("nul inside names")
            << QByteArray("[Opt\0ions]\nTimer\0On=0\nDefaultTime\0=5\n", 37);
        // Ten megabytes of one character with no line end, no group and no equals sign must still
        // load defaults.
        QTest::newRow("10 MB without line end") << QByteArray(10 * 1024 * 1024, 'x');
        QTest::newRow("10 MB of brackets") << QByteArray(10 * 1024 * 1024, '[');
        QTest::newRow("10 MB of equals") << QByteArray(10 * 1024 * 1024, '=');
        QTest::newRow("many short lines") << QByteArray(2 * 1024 * 1024, '\n');
        QTest::newRow("invalid utf-8") << QByteArray("[Options]\n\xff\xfe\xfd=\xc3\x28\n");
        QTest::newRow("only a group") << QByteArray("[Options]");
        QTest::newRow("truncated group") << QByteArray("[Opti");
        // An encoded list of four thousand million texts, as Qt's own INI reader would see it.
        static const char variantText[] = "@Variant(\0\0\0\x0b\xff\xff\xff\xff)";
        QTest::newRow("qt variant list")
            << "[Options]\nQFontName=" + QByteArray(variantText, sizeof variantText - 1) + "\n";
    }

    void damagedFileLoadsDefaults()
    {
        QFETCH(QByteArray, content);
        const QString path = newPath();
        writeFile(path, content);
        Settings loaded = SettingsStore(path).load(m_dir.path());
        // The encoded list is read as plain text that names a face and is cut like any other;
        // setting the face back to its default lets the rest be compared whole.
        if (content.contains("@Variant")) {
            // The text is only text: it names a face, which is cut like any other.
            QVERIFY(loaded.QuestionFont.name.startsWith(QLatin1String("@Variant(")));
            loaded.QuestionFont.name = QStringLiteral("MS Sans Serif");
        }
        QCOMPARE(loaded, SettingsStore::defaults(m_dir.path()));
    }

    void saveOverDamagedFile()
    {
        const QString path = newPath();
        QByteArray garbage(8192, '\0');
        // Fills the file with a fixed, repeating byte pattern computed from the index.
        for (int i = 0; i < garbage.size(); ++i)
            garbage[i] = char((i * 7919) % 256);
        writeFile(path, garbage);
        const Settings written = unusualSettings(QStringLiteral("/opt/calc"));
        // Saving must succeed over the garbage, and loading must give back exactly what was
        // written.
        SettingsStore(path).save(written);
        QCOMPARE(SettingsStore(path).load(m_dir.path()), written);
    }

    void unreadableStoreLoadsDefaults()
    {
        // A folder where the file should be: nothing can be read from it.
        const QString path = newPath();
        // A folder stands where the file should be, so it cannot be read as a file.
        QVERIFY(QDir().mkpath(path));
        QCOMPARE(SettingsStore(path).load(m_dir.path()), SettingsStore::defaults(m_dir.path()));
    }

    void saveFailureIsReported_data()
    {
        QTest::addColumn<QString>("path");
        // A plain file stands where the store's folder should be, so the folder cannot be created.
        const QString file = m_dir.filePath(QStringLiteral("a-file"));
        writeFile(file, "not a folder");
        QTest::newRow("folder is a file") << file + QStringLiteral("/Korvane 4.0.conf");
        // newPath here also advances m_count, so the test cases' own paths never reuse this
        // folder.
        const QString folder = newPath();
        QVERIFY(QDir().mkpath(folder));
        QTest::newRow("store is a folder") << folder;
    }

    void saveFailureIsReported()
    {
        QFETCH(QString, path);
        SettingsStore store(path);
        try {
            store.save(Settings());
            // Reached only if save returns instead of throwing.
            QFAIL("saving into an impossible place succeeded");
        } catch (const AppError& error) {
            // The error names QFontName, the first value in storedValues' order.
            QCOMPARE(error.text(), QStringLiteral("Failed to set data for 'QFontName'"));
        }
    }

    // The file is replaced by a new one in one step, never rewritten where it stands.
    void saveReplacesTheFileInOneStep()
    {
        const QString path = newPath();
        SettingsStore(path).save(unusualSettings(QStringLiteral("/opt/calc")));
        const ino_t before = inodeOf(path);
        QVERIFY(before != 0);
        SettingsStore(path).save(otherSettings(QStringLiteral("/opt/calc")));
        // A new inode shows the file was replaced, by a new file taking the name, rather than
        // rewritten in place.
        QVERIFY(inodeOf(path) != before);
        QCOMPARE(
            SettingsStore(path).load(m_dir.path()), otherSettings(QStringLiteral("/opt/calc")));
        // Nothing is left beside it.
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden),
            QStringList { QFileInfo(path).fileName() });
    }

    // Values of other groups, and those written by someone else since the store was opened, stay.
    void saveKeepsWhatElseTheFileHolds()
    {
        const QString path = newPath();
        writeFile(path, "[Other]\nKeep=me\n[Options]\nUnknown=still here\nTimerOn=0\n");
        // The store is opened before another writer changes the file.
        SettingsStore store(path);
        {
            SettingsStore meanwhile(path);
            // The second store writes Later and, on closing, puts it in the file.
            meanwhile.writeText(QStringLiteral("Later"), QStringLiteral("also here"));
        }
        // If this save wrote only what this store saw when it was built, Later would be lost.
        store.save(unusualSettings(QStringLiteral("/opt/calc")));
        const QByteArray content = fileContent(path);
        QVERIFY(content.contains("[Other]\nKeep=me\n"));
        QVERIFY(content.contains("\nUnknown=still here\n"));
        QVERIFY(content.contains("\nLater=also here\n"));
        QCOMPARE(
            SettingsStore(path).load(m_dir.path()), unusualSettings(QStringLiteral("/opt/calc")));
    }

    // A disk that fills up while the new file is written: the error names the first value, the
    // old file is unchanged and no temporary file is left over.
    void fullDiskKeepsTheOldFile()
    {
        const QString path = newPath();
        const Settings old = unusualSettings(QStringLiteral("/opt/calc"));
        SettingsStore(path).save(old);
        const QByteArray oldContent = fileContent(path);
        // The old file is well over the 64-byte limit set below, so a new file can never be
        // written in full.
        QVERIFY(oldContent.size() > 200);

        // Files of this process may not grow past 64 bytes for as long as the save runs.
        struct rlimit saved { };
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        // By default crossing the file-size limit raises SIGXFSZ and ends the process; ignored,
        // the write instead fails with an error that save must report.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved;
        // Only the soft limit is lowered, so the saved limits can be put back afterwards.
        small.rlim_cur = 64;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        QString error;
        try {
            SettingsStore(path).save(otherSettings(QStringLiteral("/opt/calc")));
        } catch (const AppError& e) {
            error = e.text();
        }
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);

        QCOMPARE(error, QStringLiteral("Failed to set data for 'QFontName'"));
        QCOMPARE(fileContent(path), oldContent);
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden),
            QStringList { QFileInfo(path).fileName() });
        // The failed values are not written later either, when the store closes.
        QCOMPARE(SettingsStore(path).load(m_dir.path()), old);
    }

    // A store the user may not write: a read-only file, or a read-only folder for a new file.
    void readOnlyStore_data()
    {
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<bool>("folderWritable");
        QTest::newRow("read-only file") << true << true;
        QTest::newRow("read-only folder, no file yet") << false << false;
        QTest::newRow("read-only folder, writable file") << true << false;
    }
    void readOnlyStore()
    {
        // The superuser is not bound by permission bits, so these rows would not fail.
        if (::geteuid() == 0)
            QSKIP("permissions do not hold for the superuser");
        QFETCH(bool, fileExists);
        QFETCH(bool, folderWritable);
        const QString path = newPath();
        const QString folder = QFileInfo(path).absolutePath();
        QVERIFY(QDir().mkpath(folder));
        // With no file, fileContent gives empty bytes, so the check at the end also asserts that
        // no file was created.
        if (fileExists)
            SettingsStore(path).save(unusualSettings(QStringLiteral("/opt/calc")));
        const QByteArray before = fileContent(path);
        // Read and execute for the owner: the folder can be entered and listed but nothing can be
        // created, removed or renamed in it.
        QFile::Permissions readOnly = QFile::ReadOwner | QFile::ExeOwner;
        // The first row leaves the folder writable and makes only the file read-only; the other
        // rows lock the folder, so even a writable file cannot be replaced by a new one.
        if (fileExists && folderWritable)
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
        else
            QVERIFY(QFile::setPermissions(folder, readOnly));
        QString error;
        try {
            SettingsStore(path).save(otherSettings(QStringLiteral("/opt/calc")));
        } catch (const AppError& e) {
            error = e.text();
        }
        // Permissions are restored before the checks, so a failure does not leave files that the
        // temporary folder cannot remove.
        QFile::setPermissions(folder, readOnly | QFile::WriteOwner);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(error, QStringLiteral("Failed to set data for 'QFontName'"));
        QCOMPARE(fileContent(path), before);
    }

    // A program killed while it saves leaves a store that holds one complete set of values:
    // the one before or the one it was writing.
    void killedWhileSavingLeavesOneWholeSet()
    {
        const QString path = newPath();
        const Settings first = unusualSettings(QStringLiteral("/opt/calc"));
        const Settings second = otherSettings(QStringLiteral("/opt/calc"));
        // The file holds one whole set before the first child starts.
        SettingsStore(path).save(first);
        // A fixed seed gives the same kill times on every run.
        QRandomGenerator random(4711);
        for (int round = 0; round < 12; ++round) {
            QProcess writer;
            // Runs this same test binary in the child mode that main handles.
            writer.start(QCoreApplication::applicationFilePath(),
                { QStringLiteral("--save-forever"), path });
            QVERIFY(writer.waitForStarted());
            // The child prints its line only after one full save, so every kill lands during a
            // later save.
            QVERIFY(writer.waitForReadyRead(20000));
            // Waits 1 to 39 milliseconds, so the kill lands at different points of a save.
            QTest::qSleep(int(random.bounded(1, 40)));
            ::kill(pid_t(writer.processId()), SIGKILL);
            QVERIFY(writer.waitForFinished());
            const Settings loaded = SettingsStore(path).load(m_dir.path());
            // On a failure the message shows the file's content.
            QVERIFY2(loaded == first || loaded == second, fileContent(path).constData());
        }
    }

    void writeTextThenReadText()
    {
        const QString path = newPath();
        {
            SettingsStore store(path);
            // A store on a missing file has nothing to read.
            QVERIFY(!store.readText(QStringLiteral("CalcPath")).has_value());
            store.writeText(QStringLiteral("CalcPath"), QStringLiteral("/x y/z"));
            // The value is readable through the same store before it is closed.
            QCOMPARE(store.readText(QStringLiteral("CalcPath")).value_or(QString()),
                QStringLiteral("/x y/z"));
        }
        // Closing the store writes what was set.
        QCOMPARE(SettingsStore(path).readText(QStringLiteral("CalcPath")).value_or(QString()),
            QStringLiteral("/x y/z"));
    }

private:
    // A fresh file name for each case: the settings layer caches files by name within a run.
    QString newPath()
    {
        // m_count is advanced first, so the first case uses store1.
        return m_dir.filePath(QStringLiteral("store%1/Korvane 4.0.conf").arg(++m_count));
    }

    // Removed along with its contents when the test object is destroyed.
    QTemporaryDir m_dir;
    int m_count = 0;
};

int main(int argc, char** argv)
{
    // The child mode is checked before any application object exists; it needs no GUI, so a
    // QCoreApplication is enough.
    if (argc == 3 && qstrcmp(argv[1], "--save-forever") == 0) {
        QCoreApplication app(argc, argv);
        // saveForever never returns; the child ends only when killed.
        return saveForever(QString::fromLocal8Bit(argv[2]));
    }
    QApplication app(argc, argv);
    TestSettingsStore tc;
    // Records this source file's folder, which QTest uses to find test data.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_settingsstore.moc"
