/*
 * Checks how FontSettings converts between stored font records and live Qt fonts and colours. Each
 * *_data table feeds the slot of the same name, which fetches its columns and compares: packed
 * colour numbers are turned into QColor and back, a FontSetting is applied onto a QFont and a
 * colour, a live font is read back into a FontSetting, and long face names are clipped. The
 * palette rows read QGuiApplication's palette when the table is built, so they expect whatever the
 * platform theme gives. roundTripThroughALiveFont checks that applying and reading back agree.
 */
#include "TestSupport.h"

#include "settings/Settings.h"

#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QTest>

// Applying a stored font to a live font and its colour, and reading one back.
class TestFontSetting : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }

    // Packed colours keep red in the lowest byte: 0x123456 gives red 0x56, green 0x34 and blue
    // 0x12, and 8388608 (0x800000) gives blue 128 alone. With the top bit set, the low number
    // picks a palette colour instead, and numbers with no palette match come out black.
    void toQColor_data()
    {
        QTest::addColumn<quint32>("value");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("black") << quint32(0) << QColor(0, 0, 0);
        QTest::newRow("red is the low byte") << quint32(0x0000FF) << QColor(255, 0, 0);
        QTest::newRow("green") << quint32(0x00FF00) << QColor(0, 255, 0);
        QTest::newRow("navy") << quint32(8388608) << QColor(0, 0, 128);
        QTest::newRow("teal") << quint32(0x808000) << QColor(0, 128, 128);
        QTest::newRow("mixed") << quint32(0x123456) << QColor(0x56, 0x34, 0x12);
        QTest::newRow("white") << quint32(0xFFFFFF) << QColor(255, 255, 255);
        // 0x1FFFFFFF has bit 31 clear, so it is read as a plain colour whose upper byte is
        // dropped, which leaves white.
        QTest::newRow("high byte ignored") << quint32(0x1FFFFFFF) << QColor(255, 255, 255);
        const QPalette palette = QGuiApplication::palette();
        QTest::newRow("window text")
            << quint32(0x80000008) << palette.color(QPalette::Active, QPalette::WindowText);
        QTest::newRow("window") << quint32(0x80000005)
                                << palette.color(QPalette::Active, QPalette::Base);
        QTest::newRow("highlight")
            << quint32(0x8000000D) << palette.color(QPalette::Active, QPalette::Highlight);
        // Grey text is the only entry taken from the Disabled colour group; the other palette rows
        // use Active.
        QTest::newRow("grey text")
            << quint32(0x80000011) << palette.color(QPalette::Disabled, QPalette::Text);
        QTest::newRow("button text")
            << quint32(0x80000012) << palette.color(QPalette::Active, QPalette::ButtonText);
        QTest::newRow("tooltip") << quint32(0x80000018)
                                 << palette.color(QPalette::Active, QPalette::ToolTipBase);
        QTest::newRow("unknown system colour") << quint32(0x800000FF) << QColor(0, 0, 0);
        QTest::newRow("system number 25") << quint32(0x80000019) << QColor(0, 0, 0);
        // The top bit is set but other high bits are too, so this is not read as palette number 8
        // and gives black.
        QTest::newRow("top bit with junk") << quint32(0xFF000008) << QColor(0, 0, 0);
    }

    void toQColor()
    {
        QFETCH(quint32, value);
        QFETCH(QColor, expected);
        QCOMPARE(FontSettings::toQColor(value), expected);
    }

    // Packing drops alpha, so QColor(1, 2, 3, 4) becomes 0x030201. A colour built in HSV is packed
    // by its RGB value: fromHsv(0, 255, 255) is pure red, 0xFF.
    void fromQColor_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<quint32>("expected");
        QTest::newRow("navy") << QColor(0, 0, 128) << quint32(8388608);
        QTest::newRow("red") << QColor(255, 0, 0) << quint32(0xFF);
        QTest::newRow("mixed") << QColor(0x56, 0x34, 0x12) << quint32(0x123456);
        QTest::newRow("alpha dropped") << QColor(1, 2, 3, 4) << quint32(0x030201);
        QTest::newRow("hsv") << QColor::fromHsv(0, 255, 255) << quint32(0xFF);
    }

    void fromQColor()
    {
        QFETCH(QColor, color);
        QFETCH(quint32, expected);
        QCOMPARE(FontSettings::fromQColor(color), expected);
        // Converting back must give the same red, green and blue at full alpha, which is why the
        // expected colour is rebuilt without the original alpha.
        QCOMPARE(
            FontSettings::toQColor(expected), QColor(color.red(), color.green(), color.blue()));
    }

    void applyFontSetting_data()
    {
        QTest::addColumn<QFont>("start");
        QTest::addColumn<FontSetting>("setting");
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");

        // Every row starts from this 10-point face, except the row that needs a font that is
        // already bold and italic.
        QFont design(QStringLiteral("MS Sans Serif"));
        design.setPointSize(10);
        QFont boldItalic = design;
        boldItalic.setBold(true);
        boldItalic.setItalic(true);

        QTest::newRow("defaults") << design << FontSetting() << "MS Sans Serif" << 10 << false
                                  << false;
        QTest::newRow("face and size")
            << design << FontSetting { QStringLiteral("Verdana"), 0, 14, false, false } << "Verdana"
            << 14 << false << false;
        // An empty stored name leaves the face unchanged, but the size is still applied.
        QTest::newRow("empty name keeps face")
            << design << FontSetting { QString(), 0, 12, false, false } << "MS Sans Serif" << 12
            << false << false;
        // A 40-character name comes out as its first 31 characters.
        QTest::newRow("long name cut")
            << design << FontSetting { QString(40, u'Z'), 0, 10, false, false } << QString(31, u'Z')
            << 10 << false << false;
        QTest::newRow("bold added")
            << design << FontSetting { QStringLiteral("Arial"), 0, 10, true, false } << "Arial"
            << 10 << true << false;
        QTest::newRow("italic added")
            << design << FontSetting { QStringLiteral("Arial"), 0, 10, false, true } << "Arial"
            << 10 << false << true;
        // Bold and italic are only ever switched on: false flags leave a bold italic font as it
        // was.
        QTest::newRow("style never cleared")
            << boldItalic << FontSetting { QStringLiteral("Arial"), 0, 10, false, false } << "Arial"
            << 10 << true << true;
        // Sizes are brought into MinPointSize to MaxPointSize. The int extremes, including the
        // most negative value, must land exactly on those bounds.
        QTest::newRow("huge size brought down")
            << design << FontSetting { QStringLiteral("Arial"), 0, 2147483647, false, false }
            << "Arial" << FontSettings::MaxPointSize << false << false;
        QTest::newRow("zero size brought up")
            << design << FontSetting { QStringLiteral("Arial"), 0, 0, false, false } << "Arial"
            << FontSettings::MinPointSize << false << false;
        QTest::newRow("negative size brought up")
            << design << FontSetting { QStringLiteral("Arial"), 0, -2147483647 - 1, false, false }
            << "Arial" << FontSettings::MinPointSize << false << false;
    }

    void applyFontSetting()
    {
        QFETCH(QFont, start);
        QFETCH(FontSetting, setting);
        QFETCH(QString, family);
        QFETCH(int, points);
        QFETCH(bool, bold);
        QFETCH(bool, italic);

        // The colour starts green, so the final check shows that it is always replaced by the
        // stored colour, even for a default setting.
        QFont font = start;
        QColor color(Qt::green);
        FontSettings::applyFontSetting(font, color, setting);
        QCOMPARE(font.family(), family);
        QCOMPARE(font.pointSize(), points);
        QCOMPARE(font.bold(), bold);
        QCOMPARE(font.italic(), italic);
        QCOMPARE(color, FontSettings::toQColor(setting.color));
    }

    void applyKeepsWhatTheStoreDoesNotHold()
    {
        // Underline and strike-out belong to the live font only.
        QFont font(QStringLiteral("Arial"), 10);
        font.setUnderline(true);
        font.setStrikeOut(true);
        QColor color;
        FontSettings::applyFontSetting(
            font, color, FontSetting { QStringLiteral("Verdana"), 0x800000, 11, true, false });
        QVERIFY(font.underline());
        QVERIFY(font.strikeOut());
        // 0x800000 packs blue 128 with no red or green, so the colour comes out navy.
        QCOMPARE(color, QColor(0, 0, 128));
    }

    // Reading back keeps the face, size, bold, italic and packed colour. Underline is not part of
    // the record, as the styled row shows.
    void fontSettingFrom_data()
    {
        QTest::addColumn<QFont>("font");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<FontSetting>("expected");

        QFont plain(QStringLiteral("Verdana"));
        plain.setPointSize(12);
        QTest::newRow("plain") << plain << QColor(0, 0, 128)
                               << FontSetting { QStringLiteral("Verdana"), 8388608, 12, false,
                                      false };
        QFont styled(QStringLiteral("Arial"));
        styled.setPointSize(9);
        styled.setBold(true);
        styled.setItalic(true);
        styled.setUnderline(true);
        QTest::newRow("styled") << styled << QColor(255, 0, 0)
                                << FontSetting { QStringLiteral("Arial"), 0xFF, 9, true, true };
        QFont halfPoint(QStringLiteral("Arial"));
        halfPoint.setPointSizeF(10.5);
        // Fractional point sizes round half to even: 10.5 gives 10 and 11.5 gives 12.
        QTest::newRow("half point to even")
            << halfPoint << QColor(Qt::black)
            << FontSetting { QStringLiteral("Arial"), 0, 10, false, false };
        halfPoint.setPointSizeF(11.5);
        QTest::newRow("half point up to even")
            << halfPoint << QColor(Qt::black)
            << FontSetting { QStringLiteral("Arial"), 0, 12, false, false };
        QFont semiBold(QStringLiteral("Arial"));
        semiBold.setPointSize(10);
        semiBold.setWeight(QFont::DemiBold);
        // DemiBold is lighter than Bold, yet it is stored as bold.
        QTest::newRow("demi-bold counts as bold")
            << semiBold << QColor(Qt::black)
            << FontSetting { QStringLiteral("Arial"), 0, 10, true, false };
        QFont longName(QString(40, u'N'));
        longName.setPointSize(10);
        // Reading back clips the face name to 31 characters, the same limit that applying uses.
        QTest::newRow("long name cut") << longName << QColor(Qt::black)
                                       << FontSetting { QString(31, u'N'), 0, 10, false, false };
    }

    void fontSettingFrom()
    {
        QFETCH(QFont, font);
        QFETCH(QColor, color);
        QFETCH(FontSetting, expected);
        QCOMPARE(FontSettings::fontSettingFrom(font, color), expected);
    }

    void pixelSizedFontInPoints()
    {
        // A font sized in pixels is converted with the screen's logical vertical dpi. For example,
        // 48 pixels at 96 dpi give 48 * 72 / 96 = 36 points.
        const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchY();
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(48);
        const FontSetting setting = FontSettings::fontSettingFrom(font, Qt::black);
        QCOMPARE(setting.size, qRound(48 * 72.0 / dpi));
        // A pixel-sized font must never be stored with a zero or negative point size.
        QVERIFY(setting.size > 0);
    }

    void roundTripThroughALiveFont()
    {
        // Every field, including both style flags and a non-zero colour, must survive being
        // applied and then read back.
        const FontSetting stored { QStringLiteral("Courier New"), 0x008080, 16, true, true };
        QFont font(QStringLiteral("MS Sans Serif"), 10);
        QColor color;
        FontSettings::applyFontSetting(font, color, stored);
        QCOMPARE(FontSettings::fontSettingFrom(font, color), stored);
    }

    // clippedName keeps at most 31 UTF-16 units. A surrogate pair at units 30 and 31 would be
    // split, so the whole pair goes and 30 units remain. A pair at units 29 and 30 fits within 31,
    // so only the trailing b is dropped.
    void clippedName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("short") << "Arial"
                               << "Arial";
        QTest::newRow("31") << QString(31, u'a') << QString(31, u'a');
        QTest::newRow("32") << QString(32, u'a') << QString(31, u'a');
        // A character outside the basic plane is never split in half.
        QTest::newRow("surrogate at the cut")
            << QString(30, u'a') + QStringLiteral("\U0001F5A9") + u'b' << QString(30, u'a');
        QTest::newRow("surrogate before the cut")
            << QString(29, u'a') + QStringLiteral("\U0001F5A9") + u'b'
            << QString(29, u'a') + QStringLiteral("\U0001F5A9");
    }

    void clippedName()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(FontSettings::clippedName(name), expected);
    }
};

// QTEST_MAIN supplies main and the application object that QGuiApplication::palette and
// primaryScreen need in these tests.
QTEST_MAIN(TestFontSetting)
#include "tst_fontsetting.moc"
