// The items review window through the test window's "Items &Review": the list in both modes, its
// legends, going to an item by button, double click and Enter, hot tracking, the ways out, the
// clock running meanwhile, and the four status pictures.
#include "ItemExam.h"
#include "TestSupport.h"
#include "app/Forms.h"
#include "app/KorvaneApplication.h"
#include "exam/ExamClock.h"
#include "exam/TestUnit.h"
#include "review/ReviewUnit.h"
#include "store/Table.h"
#include "toolkit/OutlinedLabel.h"
#include "toolkit/Panel.h"

#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QWindow>
#include <functional>

namespace {
constexpr int Items = 6;

// "chosen/marked/correct" per item, e.g. "010100 m c".
void setStates(const QStringList& states)
{
    for (int i = 0; i < states.size(); ++i) {
        const QStringList parts = states[i].split(QLatin1Char(' '));
        ItemState& s = itemStates()[i];
        s.Chosen = ItemExam::flags(parts[0]);
        s.Marked = parts.contains(QStringLiteral("m"));
        s.Correct = parts.contains(QStringLiteral("c")) ? 1 : 0;
    }
}

QStringList captions(QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

QList<int> pictures(QListWidget* list)
{
    QList<int> out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->data(Qt::UserRole).toInt();
    return out;
}

QPoint centreOf(QListWidget* list, int row)
{
    return list->visualItemRect(list->item(row)).center();
}
} // namespace

class TestReviewWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        m_folder = std::make_unique<TestSupport::ProgramWindows>();
        QVERIFY(m_folder->isValid());
        t = forms().TestForm;
        r = forms().ReviewForm;
        t->Timer1->setWallClock(&m_clock);
        QVERIFY(m_folder->showTestWindow());
    }
    void cleanupTestCase()
    {
        t->Timer1->setWallClock(nullptr);
        m_folder.reset();
    }
    void init()
    {
        QList<ItemExam::Item> items;
        for (int i = 1; i <= Items; ++i) {
            ItemExam::Item item;
            item.question = QStringLiteral("Question %1").arg(i);
            items << item;
        }
        ItemExam::start(t, items);
    }
    void cleanup() { t->CloseCurrentExam(); }

    void windowLayout()
    {
        QCOMPARE(r->windowTitle(), QStringLiteral("Items Review"));
        QCOMPARE(r->size(), QSize(442, 372));
        QVERIFY(!(r->windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(r->BitBtn2->text(), QStringLiteral("&Go to the selected question"));
        QCOMPARE(r->BitBtn1->text(), QStringLiteral("&Return"));
        openReview([&] {
            QCOMPARE(r->BitBtn2->geometry(), QRect(4, 3, 309, 30));
            QCOMPARE(r->BitBtn1->geometry(), QRect(317, 3, 121, 30));
            QCOMPARE(r->Panel2->height(), 36);
            QCOMPARE(r->Panel5->height(), 25);
            QCOMPARE(r->ListView1->flow(), QListView::TopToBottom);
            QVERIFY(r->ListView1->isWrapping());
            QCOMPARE(r->ListView1->editTriggers(), QAbstractItemView::NoEditTriggers);
        });
    }

    // The list follows the item states and the mode; only the mode's legend shows; the Go
    // button starts disabled.
    void listInBothModes_data()
    {
        QTest::addColumn<bool>("graded");
        QTest::addColumn<QStringList>("states");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QList<int>>("pictures");
        const QStringList states
            = { "000000", "010100", "101000 c", "001000 m c", "000000 m", "111111" };
        const QStringList shown = { "1  ", "2  BD", "3  AC", "4  C", "5  ", "6  ABCDEF" };
        QTest::newRow("exam running")
            << false << states << shown << QList<int> { 0, 1, 1, 2, 2, 1 };
        QTest::newRow("answers shown")
            << true << states << shown << QList<int> { 3, 3, 1, 1, 3, 3 };
    }
    void listInBothModes()
    {
        QFETCH(bool, graded);
        QFETCH(QStringList, states);
        QFETCH(QStringList, captions);
        QFETCH(QList<int>, pictures);
        setStates(states);
        if (graded) {
            t->SessionMode = AnswersShown;
            t->ReviewControls();
        }
        // A selection left from an earlier showing does not enable the button.
        r->BitBtn2->setEnabled(true);
        openReview([&] {
            QCOMPARE(::captions(r->ListView1), captions);
            QCOMPARE(::pictures(r->ListView1), pictures);
            QCOMPARE(r->Panel5->isVisible(), !graded);
            QCOMPARE(r->Panel4->isVisible(), graded);
            QVERIFY(!r->BitBtn2->isEnabled());
            QVERIFY(r->ListView1->selectedItems().isEmpty());
            // Filled column by column: the second entry stands below the first.
            const QRect first = r->ListView1->visualItemRect(r->ListView1->item(0));
            const QRect second = r->ListView1->visualItemRect(r->ListView1->item(1));
            QCOMPARE(second.left(), first.left());
            QVERIFY(second.top() > first.top());
            QTest::mouseClick(r->BitBtn1, Qt::LeftButton);
            QVERIFY(!r->isVisible());
        });
        QCOMPARE(t->dtCurrentSet->recNo(), 1);
    }

    // An item unmarked after the review was opened shows its tick at the next opening.
    void rebuiltAtEveryOpening()
    {
        setStates({ "100000 m" });
        openReview([&] { QCOMPARE(r->ListView1->item(0)->data(Qt::UserRole).toInt(), 2); });
        itemStates()[0].Marked = false;
        openReview([&] {
            QCOMPARE(r->ListView1->count(), Items);
            QCOMPARE(r->ListView1->item(0)->data(Qt::UserRole).toInt(), 1);
        });
    }

    // The Go button, a double click on an entry and Enter go to the item and close; going to the
    // item already shown keeps it.
    void goToItem_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("row");
        QTest::newRow("button") << "button" << 1 << 4;
        QTest::newRow("double click") << "double" << 1 << 2;
        QTest::newRow("enter") << "enter" << 2 << 5;
        QTest::newRow("item already shown") << "button" << 3 << 2;
        QTest::newRow("first item, answers shown") << "graded" << 4 << 0;
    }
    void goToItem()
    {
        QFETCH(QString, how);
        QFETCH(int, from);
        QFETCH(int, row);
        itemStates()[size_t(row)].Chosen[1] = true;
        if (how == QLatin1String("graded")) {
            t->SessionMode = AnswersShown;
            t->ReviewControls();
        }
        t->dtCurrentSet->setRecNo(from);
        openReview([&] {
            QListWidget* list = r->ListView1;
            if (how == QLatin1String("double")) {
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centreOf(list, row));
            } else {
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centreOf(list, row));
                QVERIFY(r->BitBtn2->isEnabled());
                QVERIFY(r->isVisible());
                if (how == QLatin1String("enter"))
                    QTest::keyClick(list, Qt::Key_Return);
                else
                    QTest::mouseClick(r->BitBtn2, Qt::LeftButton);
            }
            QVERIFY(!r->isVisible());
        });
        QCOMPARE(t->dtCurrentSet->recNo(), row + 1);
        QCOMPARE(t->Label1->text(), QStringLiteral("Item %1 of %2").arg(row + 1).arg(Items));
        QCOMPARE(t->RadioButtons[1]->isChecked(), true);
        QCOMPARE(t->ExpText->isVisible(), how == QLatin1String("graded"));
        QVERIFY(!r->BitBtn2->isEnabled());
    }

    // With nothing selected, a double click on the empty part of the list, the Go button and
    // Escape leave the window open on the same item.
    void nothingSelectedStaysOpen()
    {
        t->dtCurrentSet->setRecNo(2);
        openReview([&] {
            QListWidget* list = r->ListView1;
            const QPoint empty(list->viewport()->width() - 5, list->viewport()->height() - 5);
            QVERIFY(!list->itemAt(empty));
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, empty);
            QVERIFY(r->isVisible());
            r->BitBtn2Click();
            QVERIFY(r->isVisible());
            QTest::keyClick(list, Qt::Key_Escape);
            QVERIFY(r->isVisible());
            QTest::mouseClick(r->BitBtn1, Qt::LeftButton);
            QVERIFY(!r->isVisible());
        });
        QCOMPARE(t->dtCurrentSet->recNo(), 2);
        QCOMPARE(t->Label1->text(), QStringLiteral("Item 2 of %1").arg(Items));
    }

    // Hot tracking: the entry under a resting pointer becomes selected, which enables Go.
    void hotTracking()
    {
        openReview([&] {
            QListWidget* list = r->ListView1;
            QTest::mouseMove(r->windowHandle(), list->viewport()->mapTo(r, centreOf(list, 3)));
            QVERIFY(list->selectedItems().isEmpty());
            QTRY_COMPARE_WITH_TIMEOUT(list->selectedItems().size(), qsizetype(1), 2000);
            QCOMPARE(list->row(list->selectedItems().first()), 3);
            QVERIFY(r->BitBtn2->isEnabled());
            QTest::mouseClick(r->BitBtn1, Qt::LeftButton);
        });
        QCOMPARE(t->dtCurrentSet->recNo(), 1);
    }

    // The exam clock goes on while the review is open.
    void clockKeepsRunning()
    {
        t->TimeLimit = 10 / 1440.0;
        t->Settings.TimerOn = true;
        t->StartExamClock();
        const QString before = t->TimeLabel->text();
        QCOMPARE(before, QStringLiteral("0:10:00"));
        openReview([&] {
            m_clock.advanceSeconds(65);
            QTRY_COMPARE_WITH_TIMEOUT(t->TimeLabel->text(), QStringLiteral("0:08:55"), 3000);
            QTest::mouseClick(r->BitBtn1, Qt::LeftButton);
        });
        QVERIFY(t->Timer1->enabled());
    }

    // Each picture: white inside a grey frame, its symbol in its colour; the straight strokes
    // land on whole pixels at 100 % and 200 %.
    void statusPictures_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QPoint>("onSymbol"); // in 16 x 16 coordinates
        QTest::addColumn<QPoint>("offSymbol");
        QTest::newRow("exclamation mark") << 0 << QColor(Qt::red) << QPoint(7, 5) << QPoint(7, 10);
        QTest::newRow("tick") << 1 << QColor(Qt::blue) << QPoint(6, 10) << QPoint(4, 4);
        QTest::newRow("M") << 2 << QColor(Qt::red) << QPoint(3, 8) << QPoint(8, 12);
        QTest::newRow("cross") << 3 << QColor(Qt::red) << QPoint(8, 8) << QPoint(8, 3);
    }
    void statusPictures()
    {
        QFETCH(int, index);
        QFETCH(QColor, colour);
        QFETCH(QPoint, onSymbol);
        QFETCH(QPoint, offSymbol);
        const QColor grey(128, 128, 128);
        for (const int scale : { 1, 2 }) {
            const QImage image = TReviewForm::statusImage(index, scale);
            QCOMPARE(image.size(), QSize(16, 16) * scale);
            QCOMPARE(image.deviceIndependentSize(), QSizeF(16, 16));
            auto at = [&](QPoint p, int dx = 0, int dy = 0) {
                return image.pixelColor(p.x() * scale + dx, p.y() * scale + dy);
            };
            // The frame is exactly one design pixel wide and wholly grey.
            for (int d = 0; d < scale; ++d) {
                QCOMPARE(image.pixelColor(d, 8 * scale), grey);
                QCOMPARE(image.pixelColor(8 * scale, 16 * scale - 1 - d), grey);
            }
            QCOMPARE(image.pixelColor(scale, 8 * scale).rgb(), QColor(Qt::white).rgb());
            const QColor on = at(onSymbol, scale / 2, scale / 2);
            const int distance = qAbs(on.red() - colour.red()) + qAbs(on.green() - colour.green())
                + qAbs(on.blue() - colour.blue());
            QVERIFY2(distance < 100, qPrintable(on.name()));
            QCOMPARE(at(offSymbol), QColor(Qt::white));
        }
        // The exclamation mark has no slanted stroke: nothing but white, grey and red at all.
        if (index == 0) {
            const QImage image = TReviewForm::statusImage(0, 2);
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QRgb c = image.pixel(x, y);
                    QVERIFY2(c == qRgb(255, 255, 255) || c == qRgb(128, 128, 128)
                            || c == qRgb(255, 0, 0),
                        qPrintable(QStringLiteral("blurred pixel at %1,%2").arg(x).arg(y)));
                }
        }
        // The icon offers a sharp picture for a doubled screen.
        const QPixmap big = TReviewForm::statusIcon(index).pixmap(QSize(16, 16), 2.0);
        QCOMPARE(big.size(), QSize(32, 32));
    }

private:
    // Opens the review from the test window; check runs while it is open and the window is
    // closed afterwards if check left it open.
    void openReview(const std::function<void()>& check)
    {
        bool ran = false;
        QTimer::singleShot(0, r, [&] {
            QVERIFY(QTest::qWaitForWindowExposed(r));
            ran = true;
            check();
            if (r->isVisible())
                r->done(QDialog::Rejected);
        });
        QTest::mouseClick(t->Button1, Qt::LeftButton);
        QVERIFY(ran);
        QVERIFY(!r->isVisible());
    }

    TTestForm* t = nullptr;
    TReviewForm* r = nullptr;
    TestWallClock m_clock;
    std::unique_ptr<TestSupport::ProgramWindows> m_folder;
};

KORVANE_TEST_MAIN(TestReviewWindow)
#include "tst_reviewwindow.moc"
