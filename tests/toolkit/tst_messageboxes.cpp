// Message boxes: titles, the fixed button order, Enter and Escape, the error box and the
// application object that shows errors escaping an event handler.
#include "app/KorvaneApplication.h"
#include "store/AppError.h"
#include "toolkit/MessageBoxes.h"
#include "TestSupport.h"

#include <QDialog>
#include <QPushButton>
#include <QTimer>

class TestMessageBoxes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { TestSupport::initTestEnvironment(); }

    void buttonsRule_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("enter");
        QTest::addColumn<int>("escape");
        using M = MessageBoxes;
        // Each row gives a button mask with the Enter and Escape answers the rules must pick.
        // Across the rows Enter prefers Ok over Yes, and Escape prefers Cancel over No.
        QTest::newRow("No, OK") << (M::No | M::Ok) << int(M::Ok) << int(M::No);
        QTest::newRow("OK, Cancel") << (M::Ok | M::Cancel) << int(M::Ok) << int(M::Cancel);
        QTest::newRow("Yes, No") << (M::Yes | M::No) << int(M::Yes) << int(M::No);
        // A box with OK alone answers both Enter and Escape with Ok, so Escape never gives a
        // button the box lacks.
        QTest::newRow("OK") << int(M::Ok) << int(M::Ok) << int(M::Ok);
        QTest::newRow("all") << (M::Yes | M::No | M::Ok | M::Cancel) << int(M::Ok) << int(M::Cancel);
    }
    void buttonsRule()
    {
        QFETCH(int, buttons);
        QFETCH(int, enter);
        QFETCH(int, escape);
        // Both rules take the whole mask as an int and return a single button flag, compared as an
        // int.
        QCOMPARE(MessageBoxes::defaultButton(buttons), enter);
        QCOMPARE(MessageBoxes::escapeButton(buttons), escape);
    }

    void titles()
    {
        // The Confirmation title reads "Confirm", not the type's own name; the other three types
        // use their names.
        QCOMPARE(MessageBoxes::title(MessageBoxes::Confirmation), QStringLiteral("Confirm"));
        QCOMPARE(MessageBoxes::title(MessageBoxes::Information), QStringLiteral("Information"));
        QCOMPARE(MessageBoxes::title(MessageBoxes::Warning), QStringLiteral("Warning"));
        QCOMPARE(MessageBoxes::title(MessageBoxes::Error), QStringLiteral("Error"));
    }

    void fullStop_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "Cannot open file x.bmp" << "Cannot open file x.bmp.";
        QTest::newRow("digit") << "Error Code:; 2" << "Error Code:; 2.";
        QTest::newRow("full stop") << "Done." << "Done.";
        // The row names follow character codes: '!' (33), ',' (44) and '.' (46) sort before '/'
        // (47), and such an ending is kept as it is. A '/' ending, a letter or a digit gets a full
        // stop.
        QTest::newRow("comma sorts before") << "a," << "a,";
        QTest::newRow("bang sorts before") << "Stop!" << "Stop!";
        QTest::newRow("slash sorts after") << "in /tmp/" << "in /tmp/.";
        // Empty text gets no full stop, so an empty message stays empty.
        QTest::newRow("empty") << "" << "";
    }
    void fullStop()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(MessageBoxes::errorText(text), shown);
    }

    // The real box: buttons in the fixed order, the title of the type, Enter and Escape.
    void realBox_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<int>("result");
        using M = MessageBoxes;
        QTest::newRow("No OK, Enter") << (M::No | M::Ok) << int(Qt::Key_Return)
                                      << QStringList { "&No", "OK" } << int(M::Ok);
        QTest::newRow("No OK, Escape") << (M::No | M::Ok) << int(Qt::Key_Escape)
                                       << QStringList { "&No", "OK" } << int(M::No);
        QTest::newRow("Yes No, Enter") << (M::Yes | M::No) << int(Qt::Key_Return)
                                       << QStringList { "&Yes", "&No" } << int(M::Yes);
        QTest::newRow("OK Cancel, Escape") << (M::Ok | M::Cancel) << int(Qt::Key_Escape)
                                           << QStringList { "OK", "Cancel" } << int(M::Cancel);
    }
    void realBox()
    {
        QFETCH(int, buttons);
        QFETCH(int, key);
        QFETCH(QStringList, captions);
        QFETCH(int, result);
        QStringList seen;
        QString title;
        // ask() blocks until the box closes, so the checks run from a timer that fires while the
        // modal box is up. The timer reads the title and captions, then presses the key that ends
        // ask().
        QTimer::singleShot(50, [&] {
            QWidget* box = QApplication::activeModalWidget();
            QVERIFY(box);
            title = box->windowTitle();
            QList<QPushButton*> list = box->findChildren<QPushButton*>();
            // findChildren gives no layout order, so the buttons are sorted by x position to read
            // their captions left to right as shown.
            std::sort(list.begin(), list.end(),
                      [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
            for (QPushButton* b : list)
                seen << b->text();
            QTest::keyClick(box, Qt::Key(key));
        });
        const int answer = MessageBoxes::current().ask(QStringLiteral("Line one\rLine two"),
                                                       MessageBoxes::Confirmation, buttons);
        // seen and title are filled inside the timer while ask() runs, so they can only be
        // compared once ask() has returned.
        QCOMPARE(seen, captions);
        QCOMPARE(title, QStringLiteral("Confirm"));
        QCOMPARE(answer, result);
    }

    // An error thrown by a handler ends that handler and is shown in the error box, titled with
    // the application title; the program goes on.
    void escapedErrorIsShown()
    {
        // While boxes lives, current() answers from its script and records every box in asked(),
        // as scriptedAnswers shows. No real window opens.
        ScriptedMessageBoxes boxes;
        MessageBoxes::setApplicationTitle(QStringLiteral("Korvane 4.0"));
        QPushButton button(QStringLiteral("Go"));
        bool after = false;
        QObject::connect(&button, &QPushButton::clicked, [&] {
            throw AppError(QStringLiteral("Table file ces.DAT is locked by another program"));
            after = true; // never reached
        });
        button.show();
        // The click runs the slot, which throws AppError. The application object catches it and
        // shows one error box. errorText adds the full stop because the text ends in a letter.
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(boxes.asked().size(), size_t(1));
        QVERIFY(boxes.asked()[0].isError);
        QCOMPARE(boxes.asked()[0].text,
                 QStringLiteral("Table file ces.DAT is locked by another program."));
        // after stays false because the throw ends the slot before the assignment.
        QVERIFY(!after);
        // A second click showing a second box proves the program is still running after the first
        // error.
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(boxes.asked().size(), size_t(2));
    }

    void scriptedAnswers()
    {
        ScriptedMessageBoxes boxes;
        // Only one answer is queued, so the first ask gets Yes. The second ask finds the script
        // empty and gets the escape button of Yes|No, which is No.
        boxes.answer(MessageBoxes::Yes);
        QCOMPARE(MessageBoxes::current().ask(QStringLiteral("?"), MessageBoxes::Confirmation,
                                             MessageBoxes::Yes | MessageBoxes::No),
                 int(MessageBoxes::Yes));
        // With no answer left the box is escaped.
        QCOMPARE(MessageBoxes::current().ask(QStringLiteral("?"), MessageBoxes::Confirmation,
                                             MessageBoxes::Yes | MessageBoxes::No),
                 int(MessageBoxes::No));
    }
};

KORVANE_TEST_MAIN(TestMessageBoxes)
#include "tst_messageboxes.moc"
