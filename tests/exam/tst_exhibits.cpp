// The exhibit windows opened through the test window's exhibit buttons: every picture format,
// the first placement and the kept one, pictures larger than the screen, and every failure
// reaching the error box with the window left as it was.
#include "ItemExam.h"
#include "TestSupport.h"
#include "app/Forms.h"
#include "app/KorvaneApplication.h"
#include "exam/PictUnit1.h"
#include "exam/PictUnit2.h"
#include "exam/TestUnit.h"
#include "toolkit/MessageBoxes.h"
#include "toolkit/PictureLoader.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QtEndian>

#include <functional>

using ItemExam::Item;

namespace {

// What was seen of an exhibit window while it was open.
struct Seen {
    bool shown = false;
    QString title;
    QSize client;
    QRect frame;
    QSize picture;
    bool across = false;
    bool down = false;
};

// Clicks an exhibit button and closes the window that it opens, after `whileOpen` has run on it.
Seen open(QPushButton* button, ExhibitForm* window,
    const std::function<void(ExhibitForm*)>& whileOpen = {})
{
    Seen seen;
    QTimer::singleShot(80, window, [&seen, window, whileOpen] {
        seen.shown = window->isVisible();
        seen.title = window->windowTitle();
        seen.client = window->size();
        seen.frame = window->frameGeometry();
        seen.picture = window->Image1->pixmap().size();
        seen.across = window->ScrollBox->horizontalScrollBar()->isVisible();
        seen.down = window->ScrollBox->verticalScrollBar()->isVisible();
        if (whileOpen)
            whileOpen(window);
        window->close();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    return seen;
}

// A one-colour bitmap of the given size in the program's folder.
void writeBitmap(const QString& path, QSize size, QColor color = Qt::darkCyan)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QVERIFY(image.save(path, "BMP"));
}

} // namespace

class TestExhibits : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        m_folder = std::make_unique<TestSupport::ProgramWindows>();
        QVERIFY(m_folder->isValid());
        QVERIFY(m_folder->showTestWindow());
        writeBitmap(m_folder->file(QStringLiteral("small.bmp")), QSize(123, 45));
        writeBitmap(m_folder->file(QStringLiteral("wide.bmp")), QSize(200, 80), Qt::darkGreen);
    }
    void cleanupTestCase() { m_folder.reset(); }

    // The first time, exhibit 1 is centred on the desktop and exhibit 2 on the screen, each
    // with its frame; the client area is the picture's size.
    void firstPlacement()
    {
        TTestForm* t = forms().TestForm;
        start(QStringLiteral("small.bmp"), QStringLiteral("wide.bmp"));
        const Seen one = open(t->ExhBtnA, forms().Pict1Form);
        QVERIFY(one.shown);
        QCOMPARE(one.title, QStringLiteral("Exhibit 1"));
        QCOMPARE(one.client, QSize(123, 45));
        QCOMPARE(forms().Pict1Form->Image1->geometry(), QRect(0, 0, 123, 45));
        QCOMPARE(forms().Pict1Form->Image1->mapTo(forms().Pict1Form, QPoint(0, 0)), QPoint(0, 0));
        QVERIFY(!one.across && !one.down);
        const QRect desktop = t->screen()->availableVirtualGeometry();
        QCOMPARE(one.frame.topLeft(), centred(desktop, one.frame.size()));

        const Seen two = open(t->ExhBtnB, forms().Pict2Form);
        QVERIFY(two.shown);
        QCOMPARE(two.title, QStringLiteral("Exhibit 2"));
        QCOMPARE(two.client, QSize(200, 80));
        const QRect screen = t->screen()->availableGeometry();
        QCOMPARE(two.frame.topLeft(), centred(screen, two.frame.size()));
    }

    // Each format opens in both windows at the picture's own size.
    void formats_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("bitmap") << "raid5.bmp";
        QTest::newRow("Windows metafile") << "rack1.wmf";
        QTest::newRow("another Windows metafile") << "ipv6net1.wmf";
        QTest::newRow("enhanced metafile") << "sanfab1.emf";
        QTest::newRow("another enhanced metafile") << "perfmem1.emf";
        QTest::newRow("icon") << "nicwarn1.ico";
        QTest::newRow("no extension") << "certpath1";
    }
    void formats()
    {
        QFETCH(QString, name);
        const QSize size = PictureLoader::load(name).size();
        QVERIFY(size.width() > 100 && size.height() > 100);
        start(name, name);
        TTestForm* t = forms().TestForm;
        for (ExhibitForm* window : { static_cast<ExhibitForm*>(forms().Pict1Form),
                 static_cast<ExhibitForm*>(forms().Pict2Form) }) {
            const Seen seen = open(window == forms().Pict1Form ? t->ExhBtnA : t->ExhBtnB, window);
            QVERIFY(seen.shown);
            QCOMPARE(seen.client, size);
            QCOMPARE(seen.picture, size);
            QVERIFY(!seen.across && !seen.down);
            QCOMPARE(window->Image1->geometry(), QRect(QPoint(0, 0), size));
        }
    }

    // After the first showing a window keeps the place the user left it at and is only resized;
    // exhibit 1 cannot be resized by the user, exhibit 2 can, and is fitted to the next picture.
    void keptPlace()
    {
        TTestForm* t = forms().TestForm;
        start(QStringLiteral("small.bmp"), QStringLiteral("small.bmp"));
        QPoint left;
        Seen seen = open(t->ExhBtnA, forms().Pict1Form, [&](ExhibitForm* w) {
            w->move(w->pos() + QPoint(-37, 21));
            left = w->pos();
        });
        QCOMPARE(forms().Pict1Form->minimumSize(), forms().Pict1Form->maximumSize());
        start(QStringLiteral("wide.bmp"), QStringLiteral("wide.bmp"));
        seen = open(t->ExhBtnA, forms().Pict1Form);
        QCOMPARE(seen.client, QSize(200, 80));
        QCOMPARE(seen.frame.topLeft(), left);

        seen = open(t->ExhBtnB, forms().Pict2Form, [&](ExhibitForm* w) {
            w->move(w->pos() + QPoint(25, -12));
            w->resize(300, 250);
            left = w->pos();
        });
        QVERIFY(forms().Pict2Form->maximumWidth() > 300);
        start(QStringLiteral("small.bmp"), QStringLiteral("small.bmp"));
        seen = open(t->ExhBtnB, forms().Pict2Form);
        QCOMPARE(seen.client, QSize(123, 45));
        QCOMPARE(seen.frame.topLeft(), left);
    }

    // A picture larger than the screen's free area gets a window that fits into it, with its
    // frame, and scrolls the picture; a picture that fits is shown whole again afterwards.
    void oversized_data()
    {
        QTest::addColumn<QSize>("extra"); // beyond the screen's free area
        QTest::addColumn<bool>("across");
        QTest::addColumn<bool>("down");
        QTest::newRow("wider and taller") << QSize(700, 500) << true << true;
        QTest::newRow("wider") << QSize(300, -400) << true << false;
        QTest::newRow("taller") << QSize(-400, 300) << false << true;
    }
    void oversized()
    {
        QFETCH(QSize, extra);
        QFETCH(bool, across);
        QFETCH(bool, down);
        TTestForm* t = forms().TestForm;
        const QRect area = t->screen()->availableGeometry();
        const QSize size = area.size() + extra;
        writeBitmap(m_folder->file(QStringLiteral("big.bmp")), size, Qt::darkRed);
        start(QStringLiteral("big.bmp"), QStringLiteral("big.bmp"));
        for (ExhibitForm* window : { static_cast<ExhibitForm*>(forms().Pict1Form),
                 static_cast<ExhibitForm*>(forms().Pict2Form) }) {
            // Left near the bottom right corner the last time.
            window->move(area.bottomRight() - QPoint(150, 100));
            QPoint scrolledTo;
            QPoint byKeys;
            const Seen seen = open(
                window == forms().Pict1Form ? t->ExhBtnA : t->ExhBtnB, window, [&](ExhibitForm* w) {
                    // The keyboard scrolls it too.
                    QTest::keyClick(w->ScrollBox, Qt::Key_PageDown);
                    QTest::keyClick(w->ScrollBox, Qt::Key_Right);
                    byKeys = QPoint(w->ScrollBox->horizontalScrollBar()->value(),
                        w->ScrollBox->verticalScrollBar()->value());
                    w->ScrollBox->horizontalScrollBar()->setValue(
                        w->ScrollBox->horizontalScrollBar()->maximum());
                    w->ScrollBox->verticalScrollBar()->setValue(
                        w->ScrollBox->verticalScrollBar()->maximum());
                    // The picture's bottom right corner in the window.
                    scrolledTo = w->Image1->mapTo(w, QPoint(size.width(), size.height()));
                });
            QVERIFY(seen.shown);
            QCOMPARE(seen.picture, size);
            QVERIFY2(area.contains(seen.frame),
                qPrintable(QStringLiteral("%1,%2 %3x%4")
                               .arg(seen.frame.x())
                               .arg(seen.frame.y())
                               .arg(seen.frame.width())
                               .arg(seen.frame.height())));
            QCOMPARE(seen.across, across);
            QCOMPARE(seen.down, down);
            QCOMPARE(byKeys.x() > 0, across);
            QCOMPARE(byKeys.y() > 0, down);
            // A side that fits keeps the picture's size plus the other side's scroll bar.
            const int bar = window->ScrollBox->verticalScrollBar()->sizeHint().width();
            if (!across)
                QCOMPARE(seen.client.width(), size.width() + bar);
            if (!down)
                QCOMPARE(seen.client.height(),
                    size.height() + window->ScrollBox->horizontalScrollBar()->sizeHint().height());
            // Scrolled to the end, the picture's corner meets the scroll bars.
            const QRect viewport = window->ScrollBox->viewport()->geometry();
            QCOMPARE(scrolledTo, viewport.bottomRight() + QPoint(1, 1));
        }
        // The next picture that fits is shown whole, without scroll bars.
        start(QStringLiteral("wide.bmp"), QStringLiteral("wide.bmp"));
        const Seen seen = open(t->ExhBtnA, forms().Pict1Form);
        QCOMPARE(seen.client, QSize(200, 80));
        QVERIFY(!seen.across && !seen.down);
    }

    // Every failure reaches the application's error box; the window is not shown and keeps its
    // picture, size and place.
    void failures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content"); // "<none>": no such file
        QTest::addColumn<QString>("text");
        QTest::newRow("other extension")
            << "diagram.gif" << QByteArray("GIF89a") << "Unknown picture file extension (.gif)";
        QTest::newRow("missing file")
            << "absent.bmp" << QByteArray("<none>") << "Cannot open file absent.bmp.";
        QTest::newRow("broken bitmap")
            << "broken.bmp" << QByteArray("BM broken") << "Bitmap image is not valid.";
        QTest::newRow("broken icon")
            << "broken.ico" << QByteArray(40, 'x') << "Icon image is not valid.";
        QTest::newRow("broken Windows metafile")
            << "broken.wmf" << QByteArray(40, 'x') << "Metafile is not valid.";
        QTest::newRow("broken enhanced metafile")
            << "broken.emf" << QByteArray(100, '\x01') << "Metafile is not valid.";
        QByteArray huge(54, '\0');
        huge[0] = 'B';
        huge[1] = 'M';
        qToLittleEndian<quint32>(40, huge.data() + 14);
        qToLittleEndian<qint32>(100000, huge.data() + 18);
        qToLittleEndian<qint32>(100000, huge.data() + 22);
        qToLittleEndian<quint16>(24, huge.data() + 28);
        QTest::newRow("huge bitmap")
            << "huge.bmp" << huge << "Picture is too large: 100000 x 100000 pixels.";
        QTest::newRow("no extension, not a picture")
            << "notes" << QByteArray("just some text") << "Unsupported image format.";
    }
    void failures()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, text);
        if (content != "<none>") {
            QFile file(m_folder->file(name));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(content);
        }
        TTestForm* t = forms().TestForm;
        for (ExhibitForm* window : { static_cast<ExhibitForm*>(forms().Pict1Form),
                 static_cast<ExhibitForm*>(forms().Pict2Form) }) {
            QPushButton* button = window == forms().Pict1Form ? t->ExhBtnA : t->ExhBtnB;
            start(QStringLiteral("wide.bmp"), QStringLiteral("wide.bmp"));
            open(button, window);
            const qint64 picture = window->Image1->pixmap().cacheKey();
            const QRect frame = window->frameGeometry();

            start(name, name);
            ScriptedMessageBoxes boxes;
            bool shown = false;
            QTimer::singleShot(80, window, [&] {
                shown = window->isVisible();
                window->close();
            });
            QTest::mouseClick(button, Qt::LeftButton);
            QTest::qWait(150);
            QVERIFY(!shown);
            QCOMPARE(boxes.asked().size(), size_t(1));
            QVERIFY(boxes.asked().front().isError);
            QCOMPARE(boxes.asked().front().text, text);
            QCOMPARE(window->Image1->pixmap().cacheKey(), picture);
            QCOMPARE(window->frameGeometry(), frame);
        }
    }

private:
    // Ends any exam and starts one item with these exhibits.
    void start(const QString& pict1, const QString& pict2)
    {
        Item item;
        item.pict1 = pict1;
        item.pict2 = pict2;
        ItemExam::start(forms().TestForm, { item });
        QVERIFY(forms().TestForm->ExhBtnA->isVisible());
    }
    static QPoint centred(const QRect& area, const QSize& outer)
    {
        return area.topLeft()
            + QPoint((area.width() - outer.width()) / 2, (area.height() - outer.height()) / 2);
    }

    std::unique_ptr<TestSupport::ProgramWindows> m_folder;
};

KORVANE_TEST_MAIN(TestExhibits)
#include "tst_exhibits.moc"
