// makeexhibits: draws the exhibit pictures of the question bank that are not bitmaps: Windows and
// enhanced metafiles, an icon, and a PNG picture whose file name has no extension.
//
//   makeexhibits [output-folder]      (default: data/exhibits of the source tree)
//
// Every picture is drawn from the calls below; the metafiles hold those calls as records, so the
// same source always gives the same bytes.
#include "Canvas.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QList>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

using namespace Exhibits;

namespace {

// Colours by their SVG names: the Windows metafile reader turns every colour into the nearest
// named one, so the metafiles keep to named colours and come out exactly as drawn.
QColor named(const char* name)
{
    // Parses an SVG colour name. A name QColor does not know gives an invalid colour, which the
    // canvas reads as no outline or no fill.
    return QColor(QLatin1String(name));
}

const QColor Navy = named("midnightblue");
const QColor HeaderFill = named("lavender");
const QColor Ink(Qt::black);
const QColor Grey = named("gray");
// Default-constructed, so it is invalid: passed to setPen or setBrush, it turns outlines or fills
// off.
const QColor NoColor;

// A white ground under the whole picture, then the title bar along its top.
void titleBar(Canvas& c, const QString& title)
{
    // With the pen off, the ground and the bar get no outline. The ground covers the whole canvas,
    // so every picture that calls this starts from white whatever ground its canvas has.
    c.setPen(NoColor);
    c.setBrush(Qt::white);
    c.rect(0, 0, c.size().width(), c.size().height());
    c.setBrush(Navy);
    // The bar is 32 pixels high. The title's baseline at 22, with a 15-pixel bold font, keeps the
    // text inside it.
    c.rect(0, 0, c.size().width(), 32);
    c.setFont(15, true);
    c.setTextColor(Qt::white);
    c.text(12, 22, title);
}

void label(Canvas& c, int x, int y, const QString& s, int size = 12, bool bold = false,
    QColor color = Ink, Align align = Align::Left)
{
    // Sets font and colour on every call because the canvas keeps them as state and an earlier
    // call may have changed them. The font asked for is never monospaced.
    c.setFont(size, bold);
    c.setTextColor(color);
    c.text(x, y, s, align);
}

void box(Canvas& c, int l, int t, int r, int b, QColor fill, QColor outline = Ink, int width = 1,
    int radius = 0)
{
    c.setPen(outline, width);
    c.setBrush(fill);
    // A radius of 0 draws a square-cornered rectangle; any other value is passed on as the corner
    // radius.
    if (radius)
        c.roundRect(l, t, r, b, radius);
    else
        c.rect(l, t, r, b);
}

void wire(Canvas& c, int x1, int y1, int x2, int y2, QColor color = Ink, int width = 2,
    bool dashed = false)
{
    // This pen stays set after the line, so a following polyline with no setPen of its own is
    // drawn with it.
    c.setPen(color, width, dashed);
    c.line(x1, y1, x2, y2);
}

// A table with a shaded header row; columns by width.
int table(Canvas& c, int x, int y, const QList<int>& widths, const QStringList& header,
    const QList<QStringList>& rows, int rowHeight = 22, int size = 12)
{
    // The column widths add up to the table's full width, e.g. 60 + 160 + 75 = 295 in the rack
    // table.
    int total = 0;
    for (int w : widths)
        total += w;
    // Each row is its own outlined box, so the outer frame and the horizontal rules come from the
    // row boxes. Only the inner column rules are drawn later.
    box(c, x, y, x + total, y + rowHeight, HeaderFill);
    int cx = x;
    for (int i = 0; i < widths.size(); ++i) {
        // Text sits 5 pixels in from the column's left edge, with its baseline 7 above the row's
        // bottom. QStringList::value gives an empty string for a missing entry, so short header or
        // row lists leave cells blank.
        label(c, cx + 5, y + rowHeight - 7, header.value(i), size, true);
        cx += widths[i];
    }
    for (int r = 0; r < rows.size(); ++r) {
        const int ry = y + rowHeight * (r + 1);
        box(c, x, ry, x + total, ry + rowHeight, Qt::white);
        cx = x;
        for (int i = 0; i < widths.size(); ++i) {
            label(c, cx + 5, ry + rowHeight - 7, rows[r].value(i), size);
            cx += widths[i];
        }
    }
    cx = x;
    // Stops one short of the last column: rules go only between columns, at each running sum of
    // widths, from the table's top to its bottom edge.
    for (int i = 0; i + 1 < widths.size(); ++i) {
        cx += widths[i];
        wire(c, cx, y, cx, y + rowHeight * int(rows.size() + 1), Ink, 1);
    }
    // Returns the bottom edge: the top plus one row height for the header and one per row. For the
    // rack's 8 rows at 22 that is 60 + 22 * 9 = 258.
    return y + rowHeight * int(rows.size() + 1);
}

// ---------------------------------------------------------------- rack elevation (wmf)

void rack(Canvas& c)
{
    titleBar(c, QStringLiteral("Exhibit: Rack B4, front view (42U)"));
    // The rack: 42 units of 10 pixels, unit 1 at the bottom.
    const int left = 70;
    const int right = 300;
    const int top = 50;
    // Each unit is drawn 11 pixels high.
    const int unit = 11;
    // Maps a unit number to that unit's top edge, counting down from unit 42 at the top. Unit 42
    // gives 50 and unit 1 gives 50 + 41 * 11 = 501, so the rack's inside ends at 512.
    const auto unitTop = [&](int u) { return top + (42 - u) * unit; };
    // The rounded outer frame reaches 14 pixels beyond the inside on the left and right, and 8
    // above and below.
    box(c, left - 14, top - 8, right + 14, unitTop(1) + unit + 8, named("dimgray"), Ink, 1, 4);
    // Fills the inside black; units with no device keep this fill, as the last note under the
    // table says.
    box(c, left, top, right, unitTop(1) + unit, Ink, Ink, 1);
    // Unit numbers are right-aligned 24 pixels left of the rack, with their baseline 8 below each
    // unit's top.
    for (int u = 1; u <= 42; ++u)
        label(c, left - 24, unitTop(u) + 8, QString::number(u), 8, false, Ink, Align::Right);

    struct Device {
        int low;
        int height;
        QString name;
        QColor fill;
    };
    // Each device is given by its lowest unit and its height in units. The table rows further down
    // repeat the same units and names as separate strings, so a change must be made in both
    // places.
    const QList<Device> devices {
        { 42, 1, QStringLiteral("Patch panel PP-B4"), named("lightgray") },
        { 41, 1, QStringLiteral("Switch SW-B4-1"), named("lightskyblue") },
        { 40, 1, QStringLiteral("Switch SW-B4-2"), named("lightskyblue") },
        { 36, 3, QStringLiteral("UPS-B4 3 kVA"), named("sandybrown") },
        { 31, 4, QStringLiteral("Disk shelf DS-1"), named("thistle") },
        { 21, 2, QStringLiteral("Server APP5"), named("darkseagreen") },
        { 19, 2, QStringLiteral("Server APP6"), named("darkseagreen") },
        { 17, 1, QStringLiteral("Server WEB3"), named("darkseagreen") },
    };
    for (const Device& d : devices) {
        // The top edge comes from the device's highest unit and the bottom from its lowest. For
        // the UPS (low 36, height 3) these are unitTop(38) = 94 and unitTop(36) + 11 = 127.
        const int t = unitTop(d.low + d.height - 1);
        const int b = unitTop(d.low) + unit;
        box(c, left + 2, t, right - 2, b, d.fill, Ink, 1);
        // Devices taller than one unit get a 12-pixel bold name, lowered 4 from the middle;
        // one-unit devices get a 9-pixel plain name, lowered 3. For the UPS the baseline is (94 +
        // 127) / 2 + 4 = 114.
        label(c, (left + right) / 2, (t + b) / 2 + (d.height > 1 ? 4 : 3), d.name,
            d.height > 1 ? 12 : 9, d.height > 1, Ink, Align::Centre);
    }
    // The open units: no panel in front of them.
    const QList<QPair<int, int>> open { { 39, 39 }, { 35, 35 }, { 23, 30 }, { 18, 18 }, { 1, 16 } };
    // Each entry is an inclusive range of units, from low to high.
    for (const auto& [low, high] : open) {
        // Ranges spanning fewer than three units get no label, so only 23-30 and 1-16 are
        // labelled.
        if (high - low < 2)
            continue;
        // Centres the label on the range. For 23-30 the baseline is (182 + 270) / 2 + 4 = 230; for
        // 1-16 it is (336 + 512) / 2 + 4 = 428.
        label(c, (left + right) / 2, (unitTop(high) + unitTop(low) + unit) / 2 + 4,
            QStringLiteral("open (units %1-%2)").arg(low).arg(high), 10, false, named("darkgray"),
            Align::Centre);
    }

    const QList<QStringList> rows {
        { QStringLiteral("42"), QStringLiteral("Patch panel PP-B4"), QStringLiteral("1 kg") },
        { QStringLiteral("41"), QStringLiteral("Switch SW-B4-1"), QStringLiteral("5 kg") },
        { QStringLiteral("40"), QStringLiteral("Switch SW-B4-2"), QStringLiteral("5 kg") },
        { QStringLiteral("36-38"), QStringLiteral("UPS-B4 3 kVA"), QStringLiteral("48 kg") },
        { QStringLiteral("31-34"), QStringLiteral("Disk shelf DS-1"), QStringLiteral("32 kg") },
        { QStringLiteral("21-22"), QStringLiteral("Server APP5"), QStringLiteral("25 kg") },
        { QStringLiteral("19-20"), QStringLiteral("Server APP6"), QStringLiteral("25 kg") },
        { QStringLiteral("17"), QStringLiteral("Server WEB3"), QStringLiteral("16 kg") },
    };
    // The table starts to the right of the rack frame, and the notes below it follow its returned
    // bottom edge.
    const int y = table(c, 340, 60, { 60, 160, 75 },
        { QStringLiteral("Units"), QStringLiteral("Device"), QStringLiteral("Weight") }, rows);
    label(c, 340, y + 30, QStringLiteral("Empty rack: 60 kg, on four levelling feet."), 12);
    label(c, 340, y + 50, QStringLiteral("The front of the rack faces the cold aisle."), 12);
    label(c, 340, y + 70, QStringLiteral("All devices draw air in at the front and"), 12);
    label(c, 340, y + 88, QStringLiteral("blow it out at the rear."), 12);
    label(c, 340, y + 114, QStringLiteral("Open units are shown black."), 12);
}

// ---------------------------------------------------------------- IPv6 network (wmf)

void router(Canvas& c, int cx, int cy, const QString& name)
{
    c.setPen(Ink, 2);
    c.setBrush(named("moccasin"));
    c.ellipse(cx - 36, cy - 20, cx + 36, cy + 20);
    // A baseline 5 below the centre keeps the 14-pixel name roughly centred in the 72 by 40
    // ellipse.
    label(c, cx, cy + 5, name, 14, true, Ink, Align::Centre);
}

void networkSwitch(Canvas& c, int cx, int cy, const QString& name)
{
    box(c, cx - 40, cy - 13, cx + 40, cy + 13, named("honeydew"), Ink, 2);
    label(c, cx, cy + 5, name, 12, true, Ink, Align::Centre);
}

int host(Canvas& c, int x, int y, int width, const QString& name, const QStringList& rows)
{
    // The box takes 24 pixels for the name plus 17 per row line, so two rows give 58.
    const int h = 24 + 17 * int(rows.size());
    box(c, x, y, x + width, y + h, named("whitesmoke"), Ink, 1, 4);
    label(c, x + 8, y + 17, name, 13, true);
    // Row lines start at baseline 36 and step down by 17.
    for (int i = 0; i < rows.size(); ++i)
        label(c, x + 8, y + 36 + 17 * i, rows[i], 12);
    return h;
}

void ipv6Network(Canvas& c)
{
    titleBar(c, QStringLiteral("Exhibit: IPv6 network of the Lakeside office"));
    label(c, 20, 58, QStringLiteral("Site prefix from the provider: 2001:db8:4c2::/48"), 13, true,
        Navy);
    label(c, 20, 80, QStringLiteral("R1 link-local address on both VLANs: fe80::1"), 12);

    // The provider at the top right, the office router below the title.
    wire(c, 350, 98, 470, 64, named("dimgray"), 3);
    // Drawn after the line from R1, so this box is painted over the line's end at its left edge.
    box(c, 470, 44, 620, 82, named("gainsboro"), Grey, 1, 14);
    label(c, 545, 68, QStringLiteral("Provider"), 13, true, Ink, Align::Centre);
    label(c, 545, 100, QStringLiteral("R1: 2001:db8:ffff:17::2/64"), 11, false, Ink, Align::Centre);

    // Two VLANs, each in its frame, with their switches near the router.
    box(c, 10, 190, 310, 430, named("aliceblue"), named("steelblue"), 1, 8);
    // The VLAN frames come before the wires, router and switches that overlap their top edge, so
    // those are drawn over the frames.
    box(c, 330, 190, 630, 430, named("oldlace"), named("peru"), 1, 8);
    label(c, 20, 212, QStringLiteral("VLAN 10 Staff"), 14, true, Navy);
    label(c, 20, 230, QStringLiteral("2001:db8:4c2:10::/64"), 13, false, Navy);
    label(c, 460, 212, QStringLiteral("VLAN 20 Servers"), 14, true, named("saddlebrown"));
    label(c, 460, 230, QStringLiteral("2001:db8:4c2:20::/64"), 13, false, named("saddlebrown"));
    // Both links from R1 are drawn before the router and switches, so the ellipse and the switch
    // boxes cover their ends. The links end at y 202, the top edge of the switches centred at 215.
    wire(c, 296, 124, 250, 202);
    wire(c, 344, 124, 390, 202);
    router(c, 320, 110, QStringLiteral("R1"));
    label(c, 266, 150, QStringLiteral("2001:db8:4c2:10::1/64"), 11, false, Ink, Align::Right);
    label(c, 362, 150, QStringLiteral("2001:db8:4c2:20::1/64"), 11);
    networkSwitch(c, 250, 215, QStringLiteral("SW10"));
    networkSwitch(c, 390, 215, QStringLiteral("SW20"));

    // Runs from the bottom edge of SW10 (215 + 13) to the top of PC14's box at y 300.
    wire(c, 230, 228, 170, 300);
    host(c, 40, 300, 240, QStringLiteral("PC14 (staff)"),
        { QStringLiteral("2001:db8:4c2:10::3e/64"), QStringLiteral("Gateway fe80::1") });
    wire(c, 375, 228, 375, 268);
    // The brush is turned off for the open polyline, which keeps the black 2-pixel pen that the
    // preceding wire call set.
    c.setBrush(NoColor);
    // Leaves SW20's bottom edge and goes round the right of SRV1. It ends at x 560, SRV2's right
    // edge (350 + 210), at y 385, inside that box's span of 352 to 410.
    c.polyline({ QPoint(410, 228), QPoint(410, 246), QPoint(600, 246), QPoint(600, 385),
        QPoint(560, 385) });
    host(c, 350, 268, 210, QStringLiteral("SRV1"),
        { QStringLiteral("2001:db8:4c2:20::10/64"), QStringLiteral("Gateway fe80::1") });
    host(c, 350, 352, 210, QStringLiteral("SRV2"),
        { QStringLiteral("2001:db8:4c2:2::11/64"), QStringLiteral("Gateway fe80::1") });
}

// ---------------------------------------------------------------- SAN fabric (emf)

void sanFabric(Canvas& c)
{
    titleBar(c, QStringLiteral("Exhibit: Fibre Channel storage network of cluster DBC"));
    // Plain RGB values rather than named colours; this picture is only ever written as an enhanced
    // metafile.
    const QColor fabricA(0x1f, 0x5f, 0xbf);
    const QColor fabricB(0xd0, 0x70, 0x10);

    // Hosts with two adapters each, on the left.
    const auto server = [&](int top, const QString& name) {
        // Each host box is 110 pixels high from the given top. Its two adapter ports are 20-pixel
        // boxes at its right edge, at top + 56 and top + 84.
        box(c, 20, top, 150, top + 110, QColor(0xa9, 0xd1, 0x8e), Ink, 2, 6);
        label(c, 30, top + 22, name, 14, true);
        label(c, 30, top + 40, QStringLiteral("database node"), 11);
        for (int i = 0; i < 2; ++i) {
            const int y = top + 56 + 28 * i;
            box(c, 120, y, 150, y + 20, Qt::white, Ink, 1);
            label(c, 114, y + 15, QStringLiteral("HBA%1").arg(i + 1), 11, false, Ink, Align::Right);
        }
    };
    server(60, QStringLiteral("DB1"));
    server(250, QStringLiteral("DB2"));

    // The two switches in the middle.
    const auto fcSwitch = [&](int top, const QString& name, const QString& fabric, QColor color) {
        // The outline carries the fabric colour at width 3, tying the switch to its cables.
        box(c, 260, top, 380, top + 50, QColor(0xdb, 0xe9, 0xf7), color, 3, 4);
        label(c, 320, top + 22, name, 14, true, Ink, Align::Centre);
        label(c, 320, top + 40, fabric, 11, false, color, Align::Centre);
    };
    fcSwitch(95, QStringLiteral("FC-A"), QStringLiteral("Fabric A"), fabricA);
    fcSwitch(285, QStringLiteral("FC-B"), QStringLiteral("Fabric B"), fabricB);

    // The storage array with two controllers of two ports each, on the right.
    box(c, 480, 60, 620, 360, QColor(0xc9, 0xb8, 0xe0), Ink, 2, 6);
    label(c, 550, 82, QStringLiteral("Storage array"), 14, true, Ink, Align::Centre);
    label(c, 550, 100, QStringLiteral("SA-1"), 12, false, Ink, Align::Centre);
    const auto controller
        = [&](int top, const QString& name, const QString& port0, const QString& port1) {
              // Port boxes run from x 480 to 510, across the array's left edge at 480, so they
              // stick out where the cables arrive.
              box(c, 500, top, 610, top + 100, QColor(0xee, 0xe6, 0xf6), Ink, 1, 4);
              label(c, 555, top + 20, name, 12, true, Ink, Align::Centre);
              for (int i = 0; i < 2; ++i) {
                  // Ports sit 38 and 68 below the controller's top. CTRL-A at 120 has them centred
                  // at 168 and 198, and CTRL-B at 240 at 288 and 318: the y values the cables end
                  // at.
                  const int y = top + 38 + 30 * i;
                  box(c, 480, y, 510, y + 20, Qt::white, Ink, 1);
                  label(c, 518, y + 15, i == 0 ? port0 : port1, 11);
              }
          };
    controller(120, QStringLiteral("CTRL-A"), QStringLiteral("A0"), QStringLiteral("A1"));
    controller(240, QStringLiteral("CTRL-B"), QStringLiteral("B0"), QStringLiteral("B1"));

    // Cables: host adapters to switches, switches to controller ports.
    wire(c, 150, 126, 260, 112, fabricA, 3); // DB1 HBA1
    // Cables are drawn after every box, so they lie on top. Host ends are the port centres (DB1's
    // second port is at 60 + 84 + 10 = 154), and switch ends fall on a switch's left or right
    // edge.
    wire(c, 150, 154, 260, 302, fabricB, 3); // DB1 HBA2
    wire(c, 150, 316, 260, 128, fabricA, 3); // DB2 HBA1
    wire(c, 150, 344, 260, 138, fabricA, 3); // DB2 HBA2
    wire(c, 380, 112, 480, 168, fabricA, 3); // A0
    wire(c, 380, 132, 480, 288, fabricA, 3); // B0
    wire(c, 380, 300, 480, 198, fabricB, 3); // A1
    wire(c, 380, 320, 480, 318, fabricB, 3); // B1

    c.setPen(NoColor);
    // The legend's sample cables use the same colours and width as the cables above.
    wire(c, 20, 392, 60, 392, fabricA, 3);
    label(c, 68, 396, QStringLiteral("cable in fabric A"), 12);
    wire(c, 220, 392, 260, 392, fabricB, 3);
    label(c, 268, 396, QStringLiteral("cable in fabric B"), 12);
    label(c, 20, 420,
        QStringLiteral("Both nodes use multipath I/O over every path they have to the array."), 12);
}

// ---------------------------------------------------------------- memory chart (emf)

void memoryChart(Canvas& c)
{
    titleBar(c, QStringLiteral("Exhibit: Memory counters of server APP3 (8 GB RAM)"));
    const int gx1 = 50;
    const int gy1 = 50;
    const int gx2 = 620;
    const int gy2 = 250;
    // The graph area is 570 by 200 pixels; values 0 to 100 map onto it from the bottom up.
    box(c, gx1, gy1, gx2, gy2, Qt::white, Ink, 1);
    for (int v = 0; v <= 100; v += 20) {
        // For v = 20, y = 250 - 200 * 20 / 100 = 210. The grey rules skip 0 and 100, which lie on
        // the frame.
        const int y = gy2 - (gy2 - gy1) * v / 100;
        if (v > 0 && v < 100)
            wire(c, gx1, y, gx2, y, QColor(0xd0, 0xd0, 0xd0), 1);
        label(c, gx1 - 6, y + 4, QString::number(v), 11, false, Ink, Align::Right);
    }
    const QStringList days { QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed"),
        QStringLiteral("Thu"), QStringLiteral("Fri"), QStringLiteral("Sat"), QStringLiteral("Sun"),
        QStringLiteral("Mon") };
    for (int d = 0; d < days.size(); ++d) {
        // Eight labels over seven day widths, so the second Monday falls on the right edge: d = 7
        // gives 50 + 570 = 620. Rules are drawn only for the six inner days.
        const int x = gx1 + (gx2 - gx1) * d / 7;
        if (d > 0 && d < 7)
            wire(c, x, gy1, x, gy2, QColor(0xe4, 0xe4, 0xe4), 1);
        label(c, x, gy2 + 16, days[d], 11, false, Ink, Align::Centre);
    }
    label(c, gx1, gy2 + 34,
        QStringLiteral("APP3 was restarted on Monday at 00:00. One sample every three hours."), 12);

    // One sample every three hours: 56 samples over the week.
    const auto series = [&](const std::function<double(double day, int i)>& value) {
        QList<QPoint> points;
        // Runs i from 0 to 56 inclusive, giving 57 points. With day = i / 8 each step is three
        // hours, and i = 56 lands on day 7 at the right edge.
        for (int i = 0; i <= 56; ++i) {
            const double day = i / 8.0;
            // Values are clamped to 0..100 before scaling, so no point leaves the graph area.
            // lround keeps each point on a whole pixel.
            const double v = std::clamp(value(day, i), 0.0, 100.0);
            points << QPoint(gx1 + int(std::lround((gx2 - gx1) * day / 7)),
                gy2 - int(std::lround((gy2 - gy1) * v / 100)));
        }
        return points;
    };
    // A fixed sine of the sample number gives jitter between -1 and 1 that is the same on every
    // run, so the lines come out the same each time.
    const auto wobble = [](int i, double phase) { return std::sin(i * 2.3 + phase); };
    const auto workday = [](double day) {
        // Takes the hour from the fractional day. For i = 3, day is 0.375 and the hour is 9, which
        // is inside 7 to 19 on day 0, so the result is 1.
        const double hour = std::fmod(day, 1.0) * 24;
        // Days 0 to 4 are Monday to Friday, as labelled on the axis. Outside those hours, and on
        // days 5 and 6, the result is 0.
        return int(day) < 5 && hour > 7 && hour < 19 ? 1.0 : 0.0;
    };
    const QColor red(0xd0, 0x00, 0x00);
    const QColor blue(0x00, 0x40, 0xff);
    const QColor green(0x00, 0xa0, 0x00);
    const QColor purple(0x80, 0x00, 0xa0);
    // With the brush off, the polylines are drawn as open lines in each pen colour.
    c.setBrush(NoColor);
    c.setPen(blue, 2); // available megabytes, falling as the process grows
    // Falls from 71 at day 0 to about 71 - 9.2 * 7 = 6.6 at day 7, plus jitter of at most 1.2.
    c.polyline(series([&](double day, int i) { return 71 - 9.2 * day + 1.2 * wobble(i, 0.4); }));
    c.setPen(red, 2); // private bytes of the service process
    c.polyline(series([&](double day, int i) { return 6 + 9.4 * day + 0.8 * wobble(i, 1.7); }));
    c.setPen(green, 2); // processor
    c.polyline(
        series([&](double day, int i) { return 14 + 16 * workday(day) + 3 * wobble(i, 2.9); }));
    c.setPen(purple, 2); // nonpaged pool
    c.polyline(series([&](double, int i) { return 4 + 0.4 * wobble(i, 0.9); }));

    const QList<QPair<QColor, QStringList>> rows {
        { blue,
            { QStringLiteral("Memory"), QStringLiteral("Available MBytes"), QStringLiteral("0.01"),
                QStringLiteral("7,100"), QStringLiteral("660") } },
        { red,
            { QStringLiteral("Process(svcapp)"), QStringLiteral("Private Bytes"),
                QStringLiteral("0.00000001"), QStringLiteral("600,000,000"),
                QStringLiteral("7,180,000,000") } },
        { green,
            { QStringLiteral("Processor(_Total)"), QStringLiteral("% Processor Time"),
                QStringLiteral("1"), QStringLiteral("14"), QStringLiteral("14") } },
        { purple,
            { QStringLiteral("Memory"), QStringLiteral("Pool Nonpaged Bytes"),
                QStringLiteral("0.0000001"), QStringLiteral("40,000,000"),
                QStringLiteral("40,000,000") } },
    };
    QList<QStringList> cells;
    // Puts an empty first cell in front of each row: the column where the colour swatch goes.
    for (const auto& row : rows)
        cells << (QStringList { QString() } + row.second);
    const int top = gy2 + 48;
    table(c, 20, top, { 30, 125, 140, 90, 105, 110 },
        { QString(), QStringLiteral("Object"), QStringLiteral("Counter"), QStringLiteral("Scale"),
            QStringLiteral("First"), QStringLiteral("Last") },
        cells, 22, 11);
    // Swatches are drawn after the table so they lie on its rows. Each is a 4-pixel line from x 26
    // to 44 in the 30-pixel first column, at the middle of row i, 11 below its top.
    for (int i = 0; i < rows.size(); ++i)
        wire(c, 26, top + 22 * (i + 1) + 11, 44, top + 22 * (i + 1) + 11, rows[i].first, 4);
}

// ---------------------------------------------------------------- device icon (ico)

// A network adapter card with a warning sign, drawn on a grid of 64 for any icon size.
void adapterIcon(Canvas& c)
{
    // Scales by width alone, so the canvas is taken to be square.
    const int s = c.size().width();
    // Maps a coordinate on the 64 grid to pixels, rounded: at size 16, p(12) = 3; at size 128 it
    // is 24.
    const auto p = [s](double v) { return int(std::lround(v * s / 64)); };
    // Keeps the outline at least one pixel wide. At size 16, p(1.5) rounds 0.375 to 0, so the
    // width becomes 1; at size 128 it is 3.
    const int thin = std::max(1, p(1.5));
    // The bracket on the left, with its network socket.
    box(c, p(4), p(8), p(12), p(50), QColor(0xb8, 0xb8, 0xb8), QColor(0x50, 0x50, 0x50), thin);
    // The socket is drawn after the bracket so it sits on top of it.
    box(c, p(5), p(16), p(11), p(26), QColor(0x30, 0x30, 0x30), QColor(0x30, 0x30, 0x30), 1);
    // The board, its contacts and chip.
    box(c, p(12), p(10), p(58), p(42), QColor(0x2e, 0x8b, 0x57), QColor(0x1b, 0x50, 0x32), thin);
    c.setPen(NoColor);
    c.setBrush(QColor(0xe0, 0xb0, 0x30));
    // Seven gold contacts, each 3 grid units wide and spaced every 5, along the board's bottom
    // edge from 42 to 48.
    for (int i = 0; i < 7; ++i)
        c.rect(p(20 + 5 * i), p(42), p(23 + 5 * i), p(48));
    box(c, p(30), p(16), p(44), p(30), QColor(0x22, 0x22, 0x22), QColor(0x22, 0x22, 0x22), 1);
    // The warning sign: a yellow triangle with an exclamation mark.
    c.setPen(QColor(0x60, 0x48, 0x00), thin);
    c.setBrush(QColor(0xff, 0xd0, 0x20));
    // The triangle overlaps the board's lower right corner and reaches down to 62 on the grid.
    c.polygon({ QPoint(p(44), p(30)), QPoint(p(62), p(62)), QPoint(p(26), p(62)) });
    c.setPen(NoColor);
    c.setBrush(Ink);
    // A tapering stroke forms the exclamation mark, with the ellipse below it as the dot.
    c.polygon({ QPoint(p(42.5), p(40)), QPoint(p(45.5), p(40)), QPoint(p(45), p(53)),
        QPoint(p(43), p(53)) });
    c.ellipse(p(42.5), p(55), p(45.5), p(58));
}

// ---------------------------------------------------------------- certificate path (png)

void certificatePath(Canvas& c)
{
    titleBar(c, QStringLiteral("Exhibit: Certificate path of https://portal.example.com"));
    struct Certificate {
        QString subject;
        QString issuer;
        QString validFrom;
        QString validTo;
        QString extra;
        int mark; // 0 trusted, 1 failed, 2 warning
    };
    const QList<Certificate> chain {
        { QStringLiteral("Example Root CA"), QStringLiteral("Example Root CA"),
            QStringLiteral("2016-01-01"), QStringLiteral("2036-01-01"),
            QStringLiteral("In the client's trusted root store"), 0 },
        { QStringLiteral("Example Issuing CA 2"), QStringLiteral("Example Root CA"),
            QStringLiteral("2021-03-01"), QStringLiteral("2026-03-01"),
            QStringLiteral("Sent by the server with its own certificate"), 1 },
        { QStringLiteral("portal.example.com"), QStringLiteral("Example Issuing CA 2"),
            QStringLiteral("2025-09-15"), QStringLiteral("2026-10-15"),
            QStringLiteral("Subject alternative name: DNS:portal.example.com"), 2 },
    };
    int y = 48;
    for (int i = 0; i < chain.size(); ++i) {
        const Certificate& cert = chain[i];
        // Each certificate is indented 40 pixels more than the one before; every box ends at x
        // 620.
        const int x = 20 + 40 * i;
        // From the second certificate on, a grey elbow is drawn 22 pixels left of this box. It
        // starts 4 pixels below the previous box (boxes are 98 high and rows 120 apart), runs down
        // to y + 30, then right to this box's left edge.
        if (i > 0)
            wire(c, x - 22, y - 18, x - 22, y + 30, Grey, 2);
        if (i > 0)
            wire(c, x - 22, y + 30, x, y + 30, Grey, 2);
        box(c, x, y, 620, y + 98, QColor(0xf7, 0xf7, 0xf7), Grey, 1, 6);
        // The status mark of the certificate.
        const QColor markColor = cert.mark == 0 ? QColor(0x1e, 0x9e, 0x3c)
            : cert.mark == 1                    ? QColor(0xd0, 0x20, 0x20)
                                                : QColor(0xe8, 0xa0, 0x00);
        c.setPen(NoColor);
        c.setBrush(markColor);
        // A 24-pixel disc at the box's top left carries the status mark.
        c.ellipse(x + 10, y + 10, x + 34, y + 34);
        c.setPen(Qt::white, 3);
        // A mark of 0 draws a tick and 1 a cross; any other value draws an exclamation mark whose
        // dot is a line one pixel long.
        if (cert.mark == 0) {
            c.polyline({ QPoint(x + 16, y + 22), QPoint(x + 21, y + 28), QPoint(x + 29, y + 16) });
        } else if (cert.mark == 1) {
            c.line(x + 16, y + 16, x + 28, y + 28);
            c.line(x + 28, y + 16, x + 16, y + 28);
        } else {
            c.line(x + 22, y + 15, x + 22, y + 24);
            c.line(x + 22, y + 28, x + 22, y + 29);
        }
        label(c, x + 44, y + 28, cert.subject, 16, true);
        label(c, x + 44, y + 50, QStringLiteral("Issued by: ") + cert.issuer, 13);
        label(c, x + 44, y + 70,
            QStringLiteral("Valid from %1 to %2").arg(cert.validFrom, cert.validTo), 13);
        label(c, x + 44, y + 90, cert.extra, 12, false, QColor(0x40, 0x40, 0x40));
        // After three certificates y is 48 + 360 = 408, so the closing lines sit at 414 and 436 on
        // the 452-pixel canvas.
        y += 120;
    }
    label(c, 20, y + 6, QStringLiteral("Date and time on the client: 2026-04-20 09:12"), 13, true);
    label(c, 20, y + 28,
        QStringLiteral("Certificate status: the certificate path could not be validated."), 13);
}

// ---------------------------------------------------------------- the files

struct Exhibit {
    QString name;
    // Gives the whole file's bytes. It is called only when main writes that file, so each picture
    // is drawn just before it is saved.
    std::function<QByteArray()> make;
};

QByteArray drawn(std::unique_ptr<Canvas> canvas, void (*draw)(Canvas&))
{
    // Takes ownership of the canvas, runs all the drawing calls on it, then asks it for the
    // finished file; the canvas is freed on return.
    draw(*canvas);
    return canvas->data();
}

QList<Exhibit> exhibits()
{
    // File names are relative to the output folder, and the size given sets each picture's canvas.
    // certpath1 holds PNG data under a name with no extension.
    return {
        { QStringLiteral("rack1.wmf"),
            [] { return drawn(windowsMetafile(QSize(640, 540)), rack); } },
        { QStringLiteral("ipv6net1.wmf"),
            [] { return drawn(windowsMetafile(QSize(640, 440)), ipv6Network); } },
        { QStringLiteral("sanfab1.emf"),
            [] { return drawn(enhancedMetafile(QSize(640, 440)), sanFabric); } },
        { QStringLiteral("perfmem1.emf"),
            [] { return drawn(enhancedMetafile(QSize(640, 420)), memoryChart); } },
        { QStringLiteral("nicwarn1.ico"),
            [] {
                QList<QImage> sizes;
                for (int s : { 128, 64, 48, 32, 16 })
                    sizes << painted(QSize(s, s), adapterIcon);
                return iconFile(sizes);
            } },
        { QStringLiteral("certpath1"),
            [] { return drawn(raster(QSize(640, 452)), certificatePath); } },
    };
}

} // namespace

int main(int argc, char** argv)
{
    // No screen is needed to draw.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The variable must be set before this constructor, which picks the platform plugin; offscreen
    // lets the program run without a display.
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The first argument, if any, is the output folder. Otherwise the folder built into the
    // program is used, with cleanPath tidying its separators and dot segments.
    const QString out
        = args.size() > 1 ? args.at(1) : QDir::cleanPath(QStringLiteral(KORVANE_EXHIBITS_DIR));
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(out)) {
        std::fprintf(stderr, "makeexhibits: cannot make %s\n", qPrintable(out));
        return 1;
    }
    for (const Exhibit& e : exhibits()) {
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // write leaves any earlier file of that name as it was.
        QSaveFile file(QDir(out).filePath(e.name));
        // The first failure ends the program with status 1; files written before it stay in place.
        if (!file.open(QIODevice::WriteOnly) || file.write(e.make()) < 0 || !file.commit()) {
            std::fprintf(stderr, "makeexhibits: cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
        std::printf("wrote %s\n", qPrintable(e.name));
    }
    return 0;
}
