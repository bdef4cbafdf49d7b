/*
 * Draws one picture into one of three outputs: a Windows metafile, an enhanced metafile, or an
 * image saved as PNG, each a Canvas made by the factory functions near the end. Both metafile
 * canvases append little-endian records to a Bytes buffer as each call arrives. They make pens,
 * brushes and fonts only when DrawState reports a change, and keep them in an ObjectTable of
 * numbered slots. Their data() puts the header in front of the records only at the end, since the
 * header needs the records' total size and counts. The raster canvas passes each call to a
 * QPainter, and iconFile packs images into an icon file.
 */
#include "Canvas.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace Exhibits {

namespace {

    // Little-endian bytes, the way both metafile formats store their numbers.
    class Bytes {
    public:
        // Each write keeps only the low bits of its value; e.g. u16(-180) stores 0xFF4C.
        Bytes& u8(int v)
        {
            m_data.append(char(quint8(v)));
            return *this;
        }
        Bytes& u16(int v)
        {
            char b[2];
            qToLittleEndian<quint16>(quint16(v), b);
            m_data.append(b, 2);
            return *this;
        }
        Bytes& u32(qint64 v)
        {
            char b[4];
            qToLittleEndian<quint32>(quint32(v), b);
            m_data.append(b, 4);
            return *this;
        }
        Bytes& f32(float v)
        {
            char b[4];
            qToLittleEndian<float>(v, b);
            m_data.append(b, 4);
            return *this;
        }
        Bytes& append(const QByteArray& more)
        {
            m_data.append(more);
            return *this;
        }
        // Appends zero bytes until the size is a multiple; e.g. 7 bytes padded to 4 become 8, and
        // a buffer already aligned is left as it is.
        Bytes& pad(int multiple)
        {
            while (m_data.size() % multiple)
                m_data.append('\0');
            return *this;
        }
        qsizetype size() const { return m_data.size(); }
        const QByteArray& data() const { return m_data; }

    private:
        QByteArray m_data;
    };

    // 0x00BBGGRR
    quint32 colorRef(QColor c)
    {
        // E.g. red 0x12, green 0x34 and blue 0x56 give 0x00563412.
        return quint32(c.red()) | quint32(c.green()) << 8 | quint32(c.blue()) << 16;
    }

    // Both metafile formats keep their pens, brushes and fonts in a table of numbered slots; a new
    // object takes the lowest free slot.
    class ObjectTable {
    public:
        // first is the number of the lowest slot: 0 for the Windows metafile, 1 for the enhanced
        // one.
        explicit ObjectTable(int first)
            : m_first(first)
        {
        }
        // Reuses the lowest released slot, or else adds one; e.g. with 0, 1 and 2 taken and 1
        // released, the next take() returns 1.
        int take()
        {
            auto free = std::find(m_used.begin(), m_used.end(), false);
            if (free == m_used.end()) {
                m_used.append(true);
                return m_first + int(m_used.size()) - 1;
            }
            *free = true;
            return m_first + int(free - m_used.begin());
        }
        // slot must be one that take() returned.
        void release(int slot) { m_used[slot - m_first] = false; }
        // first plus every slot ever made, free or not, so it never shrinks; both headers write it
        // as their object count.
        int count() const { return m_first + int(m_used.size()); }

    private:
        int m_first;
        QList<bool> m_used;
    };

    // Text alignment flags of both formats: baseline, and left, centre or right.
    int textAlign(Align align)
    {
        constexpr int Baseline = 24;
        switch (align) {
        case Align::Left:
            return Baseline;
        case Align::Centre:
            return Baseline | 6;
        case Align::Right:
            return Baseline | 2;
        }
        return Baseline;
    }

    QFont fontFor(int pixelSize, bool bold, bool mono)
    {
        QFont font(mono ? QStringLiteral("Liberation Mono") : QStringLiteral("Liberation Sans"));
        font.setPixelSize(pixelSize);
        font.setBold(bold);
        return font;
    }

    // Pens, brushes and fonts are made when first asked for and replaced when they change.
    struct DrawState {
        QColor pen;
        // These starting values do not force the first creation; the made flag passed in does
        // that.
        int penWidth = -1;
        bool dashed = false;
        QColor brush;
        bool brushSet = false;
        int fontSize = 0;
        bool bold = false;
        bool mono = false;
        QColor textColor;
        // Last alignment flags written; -1 matches none, so the first text() always writes its
        // alignment.
        int align = -1;

        // Each takes the new value and says whether the surface must make it: it differs from
        // the one in force, or none has been made yet (`made` false).
        bool newPen(QColor color, int width, bool dashedLine, bool made)
        {
            if (made && color == pen && width == penWidth && dashedLine == dashed)
                return false;
            pen = color;
            penWidth = width;
            dashed = dashedLine;
            return true;
        }
        bool newBrush(QColor color, bool made)
        {
            if (made && color == brush)
                return false;
            brush = color;
            return true;
        }
        bool newFont(int pixelSize, bool isBold, bool isMono, bool made)
        {
            if (made && pixelSize == fontSize && isBold == bold && isMono == mono)
                return false;
            fontSize = pixelSize;
            bold = isBold;
            mono = isMono;
            return true;
        }
        // There is no made flag here: the starting colour is invalid, so the first valid colour
        // always differs and is written, while an invalid one equals it and writes nothing.
        bool newTextColor(QColor color)
        {
            if (color == textColor)
                return false;
            textColor = color;
            return true;
        }
    };

    // ------------------------------------------------------------------ Windows metafile

    class WindowsMetafileCanvas : public Canvas {
    public:
        // The set-up records go in at construction, ahead of anything drawn, and object slots are
        // numbered from 0.
        explicit WindowsMetafileCanvas(QSize size)
            : Canvas(size)
            , m_objects(0)
        {
            record(0x0103, { 8 }); // map mode: anisotropic
            record(0x020B, { 0, 0 }); // window origin y, x
            record(0x020C, { u(size.height()), u(size.width()) }); // window extent y, x
            record(0x0102, { 1 }); // background mode: transparent
        }

        void setPen(QColor color, int width, bool dashed) override
        {
            // m_pen != -1 tells DrawState whether a pen exists yet; an unchanged pen writes
            // nothing.
            if (!m_state.newPen(color, width, dashed, m_pen != -1))
                return;
            const int style = !color.isValid() ? 5 : dashed ? 1 : 0; // null, dash, solid
            // The colour goes in as two 16-bit words, low then high: 0x00563412 becomes 0x3412 and
            // then 0x0056.
            const quint32 c = colorRef(color);
            // A dashed line is drawn one unit wide, as the system draws dashes only at that width.
            replace(m_pen,
                object(0x02FA, { style, dashed ? 1 : u(width), 0, int(c & 0xFFFF), int(c >> 16) }));
        }

        void setBrush(QColor color) override
        {
            if (!m_state.newBrush(color, m_brush != -1))
                return;
            const quint32 c = colorRef(color);
            const int style = color.isValid() ? 0 : 1; // solid, hollow
            replace(m_brush, object(0x02FC, { style, int(c & 0xFFFF), int(c >> 16), 0 }));
        }

        void setFont(int pixelSize, bool bold, bool mono) override
        {
            if (!m_state.newFont(pixelSize, bold, mono, m_font != -1))
                return;
            Bytes font; // height, width, escapement, orientation, weight, 8 flag bytes, face
            // Height is the negated size in metafile units; e.g. 12 pixels give -180.
            font.u16(-u(pixelSize)).u16(0).u16(0).u16(0).u16(bold ? 700 : 400);
            font.u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).u8(4).u8(0); // antialiased quality
            // The face name ends in a zero byte and is padded to even length: Arial with its zero
            // is 6 bytes, Courier New 12.
            font.append(mono ? QByteArray("Courier New") : QByteArray("Arial")).u8(0).pad(2);
            replace(m_font, object(0x02FB, {}, font.data()));
        }

        void setTextColor(QColor color) override
        {
            if (!m_state.newTextColor(color))
                return;
            const quint32 c = colorRef(color);
            record(0x0209, { int(c & 0xFFFF), int(c >> 16) });
        }

        void rect(int left, int top, int right, int bottom) override
        {
            // Coordinates go last first, as in the window origin and extent records, and all in
            // metafile units, 15 to a pixel.
            record(0x041B, { u(bottom), u(right), u(top), u(left) });
        }
        void roundRect(int left, int top, int right, int bottom, int radius) override
        {
            // The corners are given by their full width and height, twice the radius.
            record(0x061C, { u(2 * radius), u(2 * radius), u(bottom), u(right), u(top), u(left) });
        }
        void ellipse(int left, int top, int right, int bottom) override
        {
            record(0x0418, { u(bottom), u(right), u(top), u(left) });
        }
        void line(int x1, int y1, int x2, int y2) override
        {
            // A line takes two records, one for each end point, each with y before x.
            record(0x0214, { u(y1), u(x1) });
            record(0x0213, { u(y2), u(x2) });
        }
        void polyline(const QList<QPoint>& points) override { poly(0x0325, points); }
        void polygon(const QList<QPoint>& points) override { poly(0x0324, points); }

        void text(int x, int baseline, const QString& text, Align align) override
        {
            const int flags = textAlign(align);
            // The alignment is written only when it changes from the last text.
            if (flags != m_state.align) {
                m_state.align = flags;
                record(0x012E, { flags });
            }
            const QByteArray bytes = text.toLatin1();
            Bytes params;
            // The text goes in as Latin-1 bytes after their count, padded to an even length, then
            // y before x.
            params.u16(int(bytes.size())).append(bytes).pad(2).u16(u(baseline)).u16(u(x));
            record(0x0521, {}, params.data());
        }

        QByteArray data() override
        {
            // The end record goes in first, so it counts in the header's size and longest record.
            record(0x0000, {}); // end of the metafile
            const int width = u(size().width());
            const int height = u(size().height());
            Bytes placeable;
            // u scales by 15, so 96 pixels make the 1440 units written here.
            placeable.u32(0x9AC6CDD7).u16(0).u16(0).u16(0).u16(width).u16(height).u16(1440).u32(0);
            quint16 checksum = 0;
            // XORs the eight 16-bit words written so far (16 bytes) and appends the result as the
            // ninth.
            for (qsizetype at = 0; at < placeable.size(); at += 2)
                checksum ^= qFromLittleEndian<quint16>(placeable.data().constData() + at);
            placeable.u16(checksum);
            Bytes header; // memory metafile, 9 words of header, version 3
            // Total size in 16-bit words: the 18 header bytes plus the records; e.g. 102 record
            // bytes give (18 + 102) / 2 = 60.
            header.u16(1).u16(9).u16(0x0300).u32((18 + m_records.size()) / 2);
            header.u16(m_objects.count()).u32(m_longestRecord).u16(0);
            return placeable.data() + header.data() + m_records.data();
        }

    private:
        // Pixels to the metafile's units.
        static int u(int pixels) { return pixels * 15; }

        // A record is its size in words, its function and its 16-bit parameters, then any extra
        // bytes; e.g. a record with two parameters is 3 + 2 = 5 words. The extra bytes must be of
        // even length, as every caller pads them.
        void record(int function, const QList<int>& params, const QByteArray& more = {})
        {
            const qint64 words = 3 + params.size() + more.size() / 2;
            m_records.u32(words).u16(function);
            for (int p : params)
                m_records.u16(p);
            m_records.append(more);
            m_longestRecord = std::max(m_longestRecord, words);
        }
        // Creates an object into the lowest free slot and returns that slot.
        int object(int function, const QList<int>& params, const QByteArray& more = {})
        {
            record(function, params, more);
            return m_objects.take();
        }
        // Selects the new object and deletes the one it replaces.
        void replace(int& current, int slot)
        {
            // The new object was created while the old one still held its slot, so the two never
            // share one; e.g. a pen in slot 0, when replaced, gets slot 1, and slot 0 is then
            // freed for the next object.
            record(0x012D, { slot });
            if (current != -1) {
                record(0x01F0, { current });
                m_objects.release(current);
            }
            current = slot;
        }
        void poly(int function, const QList<QPoint>& points)
        {
            // The point count first, then x, y pairs in metafile units.
            QList<int> params { int(points.size()) };
            for (const QPoint& p : points)
                params << u(p.x()) << u(p.y());
            record(function, params);
        }

        Bytes m_records;
        // Starts at 3 words, the size of the end record that data() adds.
        qint64 m_longestRecord = 3;
        ObjectTable m_objects;
        // Slots of the pen, brush and font in use; -1 until each is first made.
        int m_pen = -1;
        int m_brush = -1;
        int m_font = -1;
        DrawState m_state;
    };

    // ------------------------------------------------------------------ enhanced metafile

    class EnhancedMetafileCanvas : public Canvas {
    public:
        explicit EnhancedMetafileCanvas(QSize size)
            : Canvas(size)
            , m_objects(1) // slot 0 stands for the metafile itself
        {
            record(17, { 1 }); // map mode: one unit is one pixel
            record(18, { 1 }); // background mode: transparent
        }

        void setPen(QColor color, int width, bool dashed) override
        {
            if (!m_state.newPen(color, width, dashed, m_pen != -1))
                return;
            // A geometric pen, so that readers draw it at its width; round ends and joins.
            const int style = 0x10000 | (!color.isValid() ? 5 : dashed ? 1 : 0);
            // The slot number is taken first and written into the create record itself; the
            // Windows metafile records do not carry it.
            const int slot = m_objects.take();
            // The width is in pixels, since one unit is one pixel here.
            record(95, { slot, 0, 0, 0, 0, style, width, 0, colorRef(color), 0, 0 });
            replace(m_pen, slot);
        }

        void setBrush(QColor color) override
        {
            if (!m_state.newBrush(color, m_brush != -1))
                return;
            const int slot = m_objects.take();
            record(39, { slot, color.isValid() ? 0 : 1, colorRef(color), 0 });
            replace(m_brush, slot);
        }

        void setFont(int pixelSize, bool bold, bool mono) override
        {
            if (!m_state.newFont(pixelSize, bold, mono, m_font != -1))
                return;
            const int slot = m_objects.take();
            Bytes font; // the 92-byte logical font
            // Height is the negated pixel size; the slot comes before the logical font, so the
            // body is 96 bytes.
            font.u32(slot).u32(-pixelSize).u32(0).u32(0).u32(0).u32(bold ? 700 : 400);
            font.u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).u8(4).u8(0);
            const QString face = mono ? QStringLiteral("Courier New") : QStringLiteral("Arial");
            for (int i = 0; i < 32; ++i)
                font.u16(i < face.size() ? face.at(i).unicode() : 0);
            raw(82, font.data());
            replace(m_font, slot);
            // Metrics of the matching font from fontFor, used by text() for measuring; text drawn
            // before any setFont is measured with the default font.
            m_metrics = QFontMetricsF(fontFor(pixelSize, bold, mono));
        }

        void setTextColor(QColor color) override
        {
            if (!m_state.newTextColor(color))
                return;
            record(24, { colorRef(color) });
        }

        void rect(int left, int top, int right, int bottom) override
        {
            record(43, { left, top, right, bottom });
        }
        void roundRect(int left, int top, int right, int bottom, int radius) override
        {
            record(44, { left, top, right, bottom, 2 * radius, 2 * radius });
        }
        void ellipse(int left, int top, int right, int bottom) override
        {
            record(42, { left, top, right, bottom });
        }
        void line(int x1, int y1, int x2, int y2) override
        {
            record(27, { x1, y1 });
            record(54, { x2, y2 });
        }
        void polyline(const QList<QPoint>& points) override { poly(87, points); }
        void polygon(const QList<QPoint>& points) override { poly(86, points); }

        void text(int x, int baseline, const QString& text, Align align) override
        {
            const int flags = textAlign(align);
            if (flags != m_state.align) {
                m_state.align = flags;
                record(22, { flags });
            }
            // Each character's advance, so that a reader spaces the text as it was laid out.
            QList<int> advances;
            qreal done = 0;
            // Each advance is the rounded width of the first i + 1 characters less that of the
            // first i, so rounding errors do not add up; e.g. widths 6.4 and 12.9 give 6 and 7,
            // which sum to the rounded 13.
            for (qsizetype i = 0; i < text.size(); ++i) {
                const qreal next = m_metrics.horizontalAdvance(text.left(i + 1));
                advances << int(std::lround(next) - std::lround(done));
                done = next;
            }
            const QRectF box = m_metrics.boundingRect(text);
            // Left keeps x; centre moves the box left by half its width, and right by all of it;
            // e.g. width 40 at x 100 centred spans 80 to 120.
            const qreal shift = align == Align::Left ? 0
                : align == Align::Centre             ? box.width() / 2
                                                     : box.width();
            const int count = int(text.size());
            const int stringAt = 76;
            // Offsets count from the start of the record, 8 bytes of type and size plus 68 of
            // fixed fields, so the string starts at 76; the advances follow it rounded up to 4
            // bytes, so 3 characters (6 bytes) put them at 84.
            const int dxAt = stringAt + ((count * 2 + 3) / 4) * 4;
            Bytes params;
            // The box's top and bottom are measured from the baseline, with box.top() negative
            // above it.
            params.u32(int(x - shift)).u32(baseline + int(box.top()));
            params.u32(int(x - shift + box.width())).u32(baseline + int(box.bottom()));
            params.u32(1).f32(0).f32(0); // compatible graphics mode, no scaling
            params.u32(x).u32(baseline).u32(count).u32(stringAt).u32(0);
            params.u32(0).u32(0).u32(0).u32(0).u32(dxAt); // no clipping rectangle
            for (QChar ch : text)
                params.u16(ch.unicode());
            params.pad(4);
            for (int a : advances)
                params.u32(a);
            raw(84, params.data());
        }

        QByteArray data() override
        {
            raw(14, Bytes().u32(0).u32(16).u32(20).data()); // end: no palette
            const int width = size().width();
            const int height = size().height();
            const auto hundredthsOfMm
                = [](int pixels) { return int(std::lround(pixels * 2540.0 / 96)); };
            Bytes header;
            header.u32(1).u32(88);
            // The bounds reach the far edges, so that a reader scaling bounds to the picture
            // keeps one unit one pixel.
            header.u32(0).u32(0).u32(width).u32(height);
            header.u32(0).u32(0).u32(hundredthsOfMm(width)).u32(hundredthsOfMm(height));
            header.u32(0x464D4520).u32(0x10000); // " EMF", version 1.0
            // The total size is the 88-byte header plus every record, the end record included.
            header.u32(88 + m_records.size()).u32(m_count + 2);
            header.u16(m_objects.count()).u16(0);
            header.u32(0).u32(0).u32(0); // no description, no palette
            header.u32(1920).u32(1080).u32(508).u32(286); // a 96 pixels-per-inch screen
            return header.data() + m_records.data();
        }

    private:
        // Every parameter becomes 32 bits, with negative values in two's complement.
        void record(int type, const QList<qint64>& params)
        {
            Bytes body;
            for (qint64 p : params)
                body.u32(p);
            raw(type, body.data());
        }
        void raw(int type, const QByteArray& body)
        {
            // Each record starts with its type and its whole size, the 8 header bytes included;
            // m_count counts the records for the header.
            m_records.u32(type).u32(8 + body.size()).append(body);
            ++m_count;
        }
        void replace(int& current, int slot)
        {
            // As in the Windows metafile: select the new slot, then delete and free the old one.
            record(37, { slot });
            if (current != -1) {
                record(40, { current });
                m_objects.release(current);
            }
            current = slot;
        }
        void poly(int type, const QList<QPoint>& points)
        {
            // The bounds are the points' bounding box in pixels; the points follow as 16-bit x, y
            // pairs, padded to a multiple of 4.
            const QRect bounds = QPolygon(points).boundingRect();
            Bytes body;
            body.u32(bounds.left()).u32(bounds.top()).u32(bounds.right()).u32(bounds.bottom());
            body.u32(points.size());
            for (const QPoint& p : points)
                body.u16(p.x()).u16(p.y());
            body.pad(4);
            raw(type, body.data());
        }

        Bytes m_records;
        int m_count = 0;
        ObjectTable m_objects;
        int m_pen = -1;
        int m_brush = -1;
        int m_font = -1;
        DrawState m_state;
        // The default font until the first setFont.
        QFontMetricsF m_metrics { QFont() };
    };

    // ------------------------------------------------------------------ painted pictures

    class RasterCanvas : public Canvas {
    public:
        RasterCanvas(QSize size, QColor ground)
            : Canvas(size)
            , m_image(size, QImage::Format_ARGB32_Premultiplied)
        {
            // Filled before painting starts; painted() passes transparent, so pixels it never
            // draws on stay clear.
            m_image.fill(ground);
            m_painter.begin(&m_image);
            m_painter.setRenderHint(QPainter::Antialiasing);
            m_painter.setRenderHint(QPainter::TextAntialiasing);
        }

        void setPen(QColor color, int width, bool dashed) override
        {
            // An invalid colour means no outline; otherwise the pen gets round caps and joins,
            // like the enhanced metafile pen.
            if (!color.isValid()) {
                m_painter.setPen(Qt::NoPen);
                return;
            }
            QPen pen(
                color, width, dashed ? Qt::DashLine : Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            m_painter.setPen(pen);
        }
        void setBrush(QColor color) override
        {
            // An invalid colour leaves shapes unfilled.
            m_painter.setBrush(color.isValid() ? QBrush(color) : QBrush());
        }
        void setFont(int pixelSize, bool bold, bool mono) override
        {
            m_painter.setFont(fontFor(pixelSize, bold, mono));
        }
        // Kept aside because QPainter draws text with its pen; text() swaps this colour in.
        void setTextColor(QColor color) override { m_textColor = color; }

        void rect(int left, int top, int right, int bottom) override
        {
            // The rectangle spans from left to right, width right - left; e.g. 10 to 30 is 20
            // wide.
            m_painter.drawRect(QRectF(left, top, right - left, bottom - top));
        }
        void roundRect(int left, int top, int right, int bottom, int radius) override
        {
            m_painter.drawRoundedRect(
                QRectF(left, top, right - left, bottom - top), radius, radius);
        }
        void ellipse(int left, int top, int right, int bottom) override
        {
            m_painter.drawEllipse(QRectF(left, top, right - left, bottom - top));
        }
        void line(int x1, int y1, int x2, int y2) override { m_painter.drawLine(x1, y1, x2, y2); }
        void polyline(const QList<QPoint>& points) override
        {
            m_painter.drawPolyline(QPolygon(points));
        }
        void polygon(const QList<QPoint>& points) override
        {
            m_painter.drawPolygon(QPolygon(points));
        }
        void text(int x, int baseline, const QString& text, Align align) override
        {
            // Measured in the current font to move the start for centre or right alignment.
            const qreal width = QFontMetricsF(m_painter.font()).horizontalAdvance(text);
            const qreal shift = align == Align::Left ? 0
                : align == Align::Centre             ? width / 2
                                                     : width;
            const QPen pen = m_painter.pen();
            m_painter.setPen(m_textColor);
            m_painter.drawText(QPointF(x - shift, baseline), text);
            // The line pen is restored so later shapes keep their outline.
            m_painter.setPen(pen);
        }

        QImage image()
        {
            // Ends painting so every stroke is in the image; call it only when drawing is done.
            if (m_painter.isActive())
                m_painter.end();
            return m_image;
        }
        QByteArray data() override
        {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            // RGB32 drops the alpha channel, so the PNG is opaque.
            image().convertToFormat(QImage::Format_RGB32).save(&buffer, "PNG");
            return bytes;
        }

    private:
        QImage m_image;
        QPainter m_painter;
        QColor m_textColor = Qt::black;
    };

} // namespace

// Each factory returns a new canvas of the given size, owned by the caller.
std::unique_ptr<Canvas> windowsMetafile(QSize size)
{
    return std::make_unique<WindowsMetafileCanvas>(size);
}

std::unique_ptr<Canvas> enhancedMetafile(QSize size)
{
    return std::make_unique<EnhancedMetafileCanvas>(size);
}

std::unique_ptr<Canvas> raster(QSize size, QColor ground)
{
    return std::make_unique<RasterCanvas>(size, ground);
}

// Unlike data(), this keeps the alpha channel, so parts not drawn stay transparent.
QImage painted(QSize size, const std::function<void(Canvas&)>& draw)
{
    RasterCanvas canvas(size, Qt::transparent);
    draw(canvas);
    return canvas.image();
}

QByteArray iconFile(const QList<QImage>& pictures)
{
    Bytes directory;
    directory.u16(0).u16(1).u16(int(pictures.size())); // reserved, icon, count
    QByteArray images;
    // The images follow the 6-byte directory head and one 16-byte entry per picture; e.g. 2
    // pictures put the first image at 38.
    qint64 offset = 6 + 16 * pictures.size();
    for (const QImage& picture : pictures) {
        const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
        const int w = argb.width();
        const int h = argb.height();
        // Mask rows are padded to 32 bits: width 20 needs 4 bytes, width 48 needs 8.
        const int maskStride = ((w + 31) / 32) * 4;
        Bytes entry; // bitmap header with the height of colour and mask together
        // The height is written doubled to cover colour plus mask; the image size is 4 bytes a
        // pixel plus the mask rows.
        entry.u32(40).u32(w).u32(2 * h).u16(1).u16(32).u32(0);
        entry.u32(w * h * 4 + maskStride * h).u32(0).u32(0).u32(0).u32(0);
        for (int y = h - 1; y >= 0; --y) { // bottom row first
            const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
            for (int x = 0; x < w; ++x)
                entry.u8(qBlue(row[x])).u8(qGreen(row[x])).u8(qRed(row[x])).u8(qAlpha(row[x]));
        }
        for (int y = h - 1; y >= 0; --y) { // the mask: a set bit where the picture is clear
            const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
            QByteArray bits(maskStride, '\0');
            for (int x = 0; x < w; ++x)
                if (qAlpha(row[x]) == 0)
                    bits[x / 8] = char(bits[x / 8] | (0x80 >> (x % 8)));
            entry.append(bits);
        }
        // A size of 256 or more is written as 0, since one byte cannot hold it.
        directory.u8(w >= 256 ? 0 : w).u8(h >= 256 ? 0 : h).u8(0).u8(0).u16(1).u16(32);
        directory.u32(entry.size()).u32(offset);
        // Each image's offset is the previous one plus its size, matching the order in which the
        // images are appended.
        offset += entry.size();
        images += entry.data();
    }
    return directory.data() + images;
}

} // namespace Exhibits
