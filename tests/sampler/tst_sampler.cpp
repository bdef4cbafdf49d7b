// The test sampler through its real widgets over a real user set: opening from the main window,
// the item commands, direct changes while browsing, the header and status texts, closing, the
// layout rules, and a new item taken by a user exam.
#include "TestSupport.h"
#include "app/Forms.h"
#include "app/KorvaneApplication.h"
#include "app/MainUnit.h"
#include "exam/NameUnit.h"
#include "exam/TestUnit.h"
#include "sampler/ItemTree.h"
#include "sampler/Rep1Unit.h"
#include "sampler/SamplerUnit.h"
#include "store/AppError.h"
#include "store/Table.h"
#include "toolkit/DbControls.h"
#include "toolkit/MessageBoxes.h"
#include "toolkit/OutlinedLabel.h"
#include "toolkit/ShadeButton.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

namespace {

// One item of a user set as the tests write it.
struct Item {
    QString question;
    int section = 1; // 0: none stored
    bool multiple = false;
    QString explanation;
};

TSamplerForm* s()
{
    return forms().SamplerForm;
}

Table* userSet()
{
    return forms().DM->dtUserSet;
}

// Replaces the user set with these items, Q_IDs from 1, through a table of its own, opened the
// way the program opens it.
void writeUserSet(const QList<Item>& items)
{
    Table user;
    user.setTableName(QStringLiteral("korvaneusr.DAT"));
    user.setExclusive(true);
    user.open();
    user.emptyTable();
    for (const Item& item : items) {
        user.append();
        user.setValue(QStringLiteral("Q_TEXT"), item.question);
        if (item.section)
            user.setValue(QStringLiteral("Q_SECT"), item.section);
        user.setValue(QStringLiteral("Q_TYPE"), item.multiple);
        user.setValue(QStringLiteral("Q_EXPL"), item.explanation);
        user.setValue(QStringLiteral("Q1"), QStringLiteral("first"));
        user.setValue(QStringLiteral("A1"), true);
        user.post();
    }
    user.close();
}

QList<Item> threeItems()
{
    return { { QStringLiteral("Which port does DNS use?"), 4, false, QStringLiteral("53.") },
        { QStringLiteral("Which tools show open files?"), 5, true, QStringLiteral("Both.") },
        { QStringLiteral("What is a quota?"), 3, false, QStringLiteral("A limit.") } };
}

// What the user set holds, read through a table of its own: Q_ID, section, type, question.
struct Stored {
    qint64 qid;
    qint64 section;
    bool multiple;
    QString question;
    bool sectionIsNull;
};

QList<Stored> storedItems()
{
    Table user;
    user.setTableName(QStringLiteral("korvaneusr.DAT"));
    user.open();
    QList<Stored> out;
    for (user.first(); !user.eof(); user.next())
        out << Stored { user.asInteger(QStringLiteral("Q_ID")),
            user.asInteger(QStringLiteral("Q_SECT")), user.asBoolean(QStringLiteral("Q_TYPE")),
            user.asString(QStringLiteral("Q_TEXT")), user.isNull(QStringLiteral("Q_SECT")) };
    return out;
}

QString panel(int i)
{
    return s()->StatusPanels[size_t(i)]->text();
}

QStringList treeTexts()
{
    QStringList out;
    const ItemTreeModel* m = s()->TreeModel();
    for (int row = 0; row < m->rowCount(); ++row)
        out << m->index(row).data().toString();
    return out;
}

QString currentTreeText()
{
    return s()->fcDBTreeView1->currentIndex().data().toString();
}

// Clicks the tree node showing this Q_ID.
void clickNode(qint64 qid)
{
    const int row = s()->TreeModel()->rowOf(qid);
    QVERIFY(row >= 0);
    const QModelIndex index = s()->TreeModel()->index(row);
    s()->fcDBTreeView1->scrollTo(index);
    const QRect r = s()->fcDBTreeView1->visualRect(index);
    QTest::mouseClick(
        s()->fcDBTreeView1->viewport(), Qt::LeftButton, Qt::KeyboardModifiers(), r.center());
}

void clickSection(int row)
{
    s()->PageControl1->setCurrentWidget(s()->TabSheet2);
    QListWidget* list = s()->ListBox1;
    const QRect r = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::KeyboardModifiers(), r.center());
}

// The three item actions and where each shows.
bool actionsEnabled(bool add, bool edit, bool del)
{
    return s()->AddAct->isEnabled() == add && s()->EditAct->isEnabled() == edit
        && s()->DelAct->isEnabled() == del;
}

} // namespace

class TestSampler : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestSupport::ProgramWindows> m_folder;

    // Opens the sampler the way the main window does, short of the modal loop, and shows it.
    void openSampler()
    {
        s()->OpenUserSet();
        s()->show();
        QVERIFY(QTest::qWaitForWindowExposed(s()));
        s()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(s()));
    }
    // Closes it, answering the question with OK.
    void closeSampler()
    {
        ScriptedMessageBoxes boxes;
        boxes.answer(MessageBoxes::Ok);
        s()->close();
        QVERIFY(!s()->isVisible());
        QVERIFY(!userSet()->isOpen());
        QVERIFY(forms().MainForm->isVisible());
        forms().MainForm->hide();
    }

private Q_SLOTS:
    void initTestCase()
    {
        TestSupport::initTestEnvironment();
        m_folder = std::make_unique<TestSupport::ProgramWindows>();
        QVERIFY(m_folder->isValid());
    }
    void cleanupTestCase() { m_folder.reset(); }
    // A failed check must not leave the sampler open into the next test.
    void cleanup()
    {
        if (s()->isVisible()) {
            ScriptedMessageBoxes boxes;
            boxes.answer(MessageBoxes::Ok);
            s()->close();
        }
        userSet()->close();
        userSet()->setExclusive(false);
        forms().MainForm->hide();
    }

    // The main window's button hides it, lists the sections, opens the set on its first item and
    // shows the sampler modally on its first page; closing brings the main window back.
    void openFromMainWindow_data()
    {
        QTest::addColumn<bool>("withItems");
        QTest::newRow("empty set") << false;
        QTest::newRow("three items") << true;
    }
    void openFromMainWindow()
    {
        QFETCH(bool, withItems);
        writeUserSet(withItems ? threeItems() : QList<Item>());
        // Left on another page with another list and type last time.
        s()->PageControl1->setCurrentIndex(2);
        s()->ListBox1->clear();
        s()->ListBox1->addItem(QStringLiteral("stale"));
        s()->ComboBox1->setCurrentIndex(1);

        TMainForm* f = forms().MainForm;
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f));
        ScriptedMessageBoxes boxes;
        boxes.answer(MessageBoxes::Ok);
        struct {
            bool shown = false, modal = false, mainHidden = false, open = false;
            int page = -1, sectionRow = -2, type = -2;
            QStringList sections, tree;
            QString header, panel0, panel1, panel2;
            bool edit = false, del = false, add = false, save = true;
        } seen;
        QTimer::singleShot(100, [&] {
            seen.shown = s()->isVisible();
            seen.modal = s()->isModal() || s()->windowModality() == Qt::ApplicationModal;
            seen.mainHidden = !f->isVisible();
            seen.open = userSet()->isOpen();
            seen.page = s()->PageControl1->currentIndex();
            for (int i = 0; i < s()->ListBox1->count(); ++i)
                seen.sections << s()->ListBox1->item(i)->text();
            seen.sectionRow = s()->SelectedSection();
            seen.type = s()->TypeChoice();
            seen.tree = treeTexts();
            seen.header = s()->fcLabel4->text();
            seen.panel0 = panel(0);
            seen.panel1 = panel(1);
            seen.panel2 = panel(2);
            seen.add = s()->AddAct->isEnabled();
            seen.edit = s()->EditAct->isEnabled();
            seen.del = s()->DelAct->isEnabled();
            seen.save = s()->BitBtn1->isEnabled() || s()->BitBtn2->isEnabled();
            s()->Exit1->trigger();
        });
        QTest::mouseClick(f->SamplerBtn, Qt::LeftButton);
        QVERIFY(seen.shown);
        QVERIFY(seen.modal);
        QVERIFY(seen.mainHidden);
        QVERIFY(seen.open);
        QCOMPARE(seen.page, 0);
        QCOMPARE(seen.sections,
            QStringList({ "Planning", "Installation and Configuration", "Managing Resources",
                "Connectivity", "Monitoring and Optimization", "Troubleshooting" }));
        QCOMPARE(seen.panel2, QStringLiteral("  Browsing"));
        QVERIFY(!seen.save);
        QVERIFY(seen.add);
        if (withItems) {
            QCOMPARE(seen.sectionRow, 3);
            QCOMPARE(seen.type, 0);
            QCOMPARE(seen.tree, QStringList({ "1", "2", "3" }));
            QCOMPARE(seen.header, QStringLiteral("Item ID: 1"));
            QCOMPARE(seen.panel0, QStringLiteral(" Item ID: 1"));
            QCOMPARE(seen.panel1, QStringLiteral(" Items: 3"));
            QVERIFY(seen.edit && seen.del);
        } else {
            QCOMPARE(seen.sectionRow, -1);
            QCOMPARE(seen.type, 0);
            QCOMPARE(s()->ComboBox1->currentText(), QStringLiteral("Single responce"));
            QVERIFY(seen.tree.isEmpty());
            QCOMPARE(seen.header, QStringLiteral("The question set is empty"));
            QCOMPARE(seen.panel0, QStringLiteral(" Empty"));
            QCOMPARE(seen.panel1, QStringLiteral(" Items: 0"));
            QVERIFY(!seen.edit && !seen.del);
        }
        // "Are you sure to exit?" answered OK: back to the main window with the set closed.
        QCOMPARE(boxes.asked().size(), size_t(1));
        QCOMPARE(boxes.asked()[0].text, QStringLiteral("Are you sure to exit?"));
        QCOMPARE(boxes.asked()[0].type, MessageBoxes::Confirmation);
        QCOMPARE(boxes.asked()[0].buttons, MessageBoxes::Ok | MessageBoxes::Cancel);
        QVERIFY(!s()->isVisible());
        QVERIFY(f->isVisible());
        QVERIFY(!userSet()->isOpen());
    }

    // A user set that cannot be opened: the error names the file and what is wrong, and the main
    // window comes back instead of the sampler.
    void openFailure_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("says");
        QTest::newRow("missing") << "missing"
                                 << "not found";
        QTest::newRow("damaged") << "damaged"
                                 << "cannot be opened";
        QTest::newRow("locked") << "locked"
                                << "locked by another program";
    }
    void openFailure()
    {
        QFETCH(QString, damage);
        writeUserSet(threeItems());
        userSet()->open();
        const QString path = userSet()->filePath();
        userSet()->close();
        QVERIFY(!path.isEmpty());
        const QString saved = path + QStringLiteral(".saved");
        QFile::remove(saved);
        QVERIFY(QFile::copy(path, saved));
        Table holder; // another user of the file, holding it for itself
        if (damage == QLatin1String("missing")) {
            QVERIFY(QFile::remove(path));
        } else if (damage == QLatin1String("damaged")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QByteArray(8192, 'x'));
        } else {
            holder.setTableName(QStringLiteral("korvaneusr.DAT"));
            holder.setExclusive(true);
            holder.open();
        }
        ScriptedMessageBoxes boxes;
        TMainForm* f = forms().MainForm;
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f));
        QTimer guard; // not expected to fire: ends the modal loop so that the test can fail
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, s(), &QWidget::hide);
        guard.start(2000);
        QTest::mouseClick(f->SamplerBtn, Qt::LeftButton);
        holder.close();
        QCOMPARE(boxes.asked().size(), size_t(1));
        QVERIFY(boxes.asked()[0].isError);
        QVERIFY2(boxes.asked()[0].text.contains(QStringLiteral("korvaneusr.DAT")),
            qPrintable(boxes.asked()[0].text));
        QFETCH(QString, says);
        QVERIFY2(boxes.asked()[0].text.contains(says), qPrintable(boxes.asked()[0].text));
        QVERIFY(f->isVisible());
        QVERIFY(!s()->isVisible());
        QVERIFY(!userSet()->isOpen());
        f->hide();
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
        QVERIFY(QFile::rename(saved, path));
    }

    // The three item actions drive a toolbar button, a menu item and a pop-up entry of the tree,
    // which share caption, picture and enabled state.
    void sharedActions()
    {
        writeUserSet({});
        openSampler();
        const QList<QAction*> items = s()->Items1->actions();
        QCOMPARE(items.size(), 8); // then a separator, Import questions, Export question set
        QCOMPARE(items[0], s()->AddAct);
        QCOMPARE(items[1], s()->EditAct);
        QCOMPARE(items[2], s()->DelAct);
        QVERIFY(items[3]->isSeparator());
        QCOMPARE(items[4]->text(), QStringLiteral("E&mpty question set"));
        QCOMPARE(s()->PopupMenu1->actions(),
            QList<QAction*>({ s()->AddAct, s()->EditAct, s()->DelAct }));
        QCOMPARE(s()->AddAct->text(), QStringLiteral("&Add new item"));
        QCOMPARE(s()->EditAct->text(), QStringLiteral("&Edit item"));
        QCOMPARE(s()->DelAct->text(), QStringLiteral("&Delete Item"));
        const QList<QAction*> bar = s()->ToolBar1->actions();
        QCOMPARE(bar.size(), 4);
        QVERIFY(bar[3]->isSeparator());
        for (QAction* a : { s()->AddAct, s()->EditAct, s()->DelAct }) {
            QVERIFY(!a->icon().isNull());
            auto* b = qobject_cast<QToolButton*>(s()->ToolBar1->widgetForAction(a));
            QVERIFY(b);
            QCOMPARE(b->defaultAction(), a);
            QCOMPARE(b->size(), QSize(96, 39));
            QCOMPARE(b->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
            QCOMPARE(b->isEnabled(), a->isEnabled());
        }
        // On the empty set only Add is enabled, everywhere it shows.
        QVERIFY(actionsEnabled(true, false, false));
        QVERIFY(!s()->ToolBar1->widgetForAction(s()->EditAct)->isEnabled());
        s()->EnableActions(false);
        QVERIFY(!s()->ToolBar1->widgetForAction(s()->AddAct)->isEnabled());
        QVERIFY(!s()->fcDBTreeView1->isEnabled());
        s()->EnableActions(true);
        QVERIFY(s()->ToolBar1->widgetForAction(s()->EditAct)->isEnabled());
        QVERIFY(s()->fcDBTreeView1->isEnabled());
        QStringList menus;
        for (QAction* a : s()->menuBar()->actions())
            menus << a->text();
        QCOMPARE(menus, QStringList({ "&File", "&Items", "&Help" }));
        QCOMPARE(s()->File1->actions(), QList<QAction*>({ s()->Exit1 }));
        QCOMPARE(s()->Exit1->text(), QStringLiteral("E&xit"));
        QCOMPARE(s()->Help1->actions(), QList<QAction*>({ s()->About1 }));
        QCOMPARE(s()->About1->text(), QStringLiteral("A&bout"));
        closeSampler();
    }

    // Adding to a non-empty set and saving without touching type and section gives the new item
    // those of the item that was current before.
    void addKeepsTypeAndSection()
    {
        writeUserSet(threeItems());
        openSampler();
        clickNode(2); // section 5, multiple responses
        QCOMPARE(s()->SelectedSection(), 4);
        QCOMPARE(s()->TypeChoice(), 1);
        s()->AddAct->trigger();
        QCOMPARE(userSet()->state(), Table::Insert);
        QCOMPARE(s()->PageControl1->currentWidget(), s()->TabSheet1);
        QVERIFY(actionsEnabled(false, false, false));
        QVERIFY(!s()->fcDBTreeView1->isEnabled());
        QCOMPARE(s()->fcLabel4->text(), QStringLiteral("Add new item"));
        QCOMPARE(panel(2), QStringLiteral(" Add new item"));
        QCOMPARE(panel(3), QStringLiteral(" Modified"));
        QCOMPARE(panel(0), QStringLiteral(" Item ID: 2")); // unchanged
        QCOMPARE(panel(1), QStringLiteral(" Items: 3"));
        QVERIFY(s()->BitBtn1->isEnabled() && s()->BitBtn2->isEnabled());
        QTest::mouseClick(s()->BitBtn1, Qt::LeftButton);
        QCOMPARE(userSet()->state(), Table::Browse);
        QCOMPARE(panel(3), QStringLiteral(" Saved"));
        QCOMPARE(s()->fcLabel4->text(), QStringLiteral("Item ID: 4"));
        QCOMPARE(panel(0), QStringLiteral(" Item ID: 4"));
        QCOMPARE(panel(1), QStringLiteral(" Items: 4"));
        QCOMPARE(panel(2), QStringLiteral("  Browsing"));
        QVERIFY(actionsEnabled(true, true, true));
        QVERIFY(s()->fcDBTreeView1->isEnabled());
        QVERIFY(!s()->BitBtn1->isEnabled() && !s()->BitBtn2->isEnabled());
        QCOMPARE(treeTexts(), QStringList({ "1", "2", "3", "4" }));
        QCOMPARE(currentTreeText(), QStringLiteral("4"));
        closeSampler();
        const QList<Stored> stored = storedItems();
        QCOMPARE(stored.size(), 4);
        QCOMPARE(stored[3].qid, 4);
        QCOMPARE(stored[3].section, 5);
        QVERIFY(stored[3].multiple);
    }

    // Cancel during an addition drops the new record; on an empty set the set is empty again
    // with Edit and Delete disabled again.
    void cancelAdd_data()
    {
        QTest::addColumn<bool>("withItems");
        QTest::newRow("three items") << true;
        QTest::newRow("empty set") << false;
    }
    void cancelAdd()
    {
        QFETCH(bool, withItems);
        writeUserSet(withItems ? threeItems() : QList<Item>());
        openSampler();
        if (withItems) {
            clickNode(3);
            QCOMPARE(s()->fcLabel4->text(), QStringLiteral("Item ID: 3"));
        }
        s()->AddAct->trigger();
        QCOMPARE(s()->fcLabel4->text(), QStringLiteral("Add new item"));
        QTest::mouseClick(s()->BitBtn2, Qt::LeftButton);
        QCOMPARE(userSet()->state(), Table::Browse);
        QCOMPARE(userSet()->recordCount(), withItems ? 3 : 0);
        QCOMPARE(panel(3), QString());
        QCOMPARE(panel(2), QStringLiteral("  Browsing"));
        QVERIFY(!s()->BitBtn1->isEnabled() && !s()->BitBtn2->isEnabled());
        if (withItems) {
            QCOMPARE(s()->fcLabel4->text(), QStringLiteral("Item ID: 3"));
            QCOMPARE(currentTreeText(), QStringLiteral("3"));
            QVERIFY(actionsEnabled(true, true, true));
        } else {
            QCOMPARE(s()->fcLabel4->text(), QStringLiteral("The question set is empty"));
            QCOMPARE(panel(0), QStringLiteral(" Empty"));
            QCOMPARE(panel(1), QStringLiteral(" Items: 0"));
            QVERIFY(actionsEnabled(true, false, false));
        }
        QVERIFY(s()->fcDBTreeView1->isEnabled());
        closeSampler();
        QCOMPARE(storedItems().size(), withItems ? 3 : 0);
    }

    // Choosing a section while browsing starts an edit with the toolbar still enabled; choosing
    // another item then drops it, and the list shows that item's section.
    void sectionChosenWhileBrowsing()
    {
        writeUserSet(threeItems());
        openSampler();
        clickSection(0);
        QCOMPARE(userSet()->state(), Table::Edit);
        QVERIFY(s()->BitBtn1->isEnabled() && s()->BitBtn2->isEnabled());
        QVERIFY(actionsEnabled(true, true, true));
        QVERIFY(s()->fcDBTreeView1->isEnabled());
        QCOMPARE(s()->fcLabel4->text(), QStringLiteral("Edit Item"));
        QCOMPARE(panel(2), QStringLiteral(" Edit Item"));
        QCOMPARE(panel(3), QStringLiteral(" Modified"));
        QCOMPARE(s()->SelectedSection(), 0);
        clickNode(3);
        QCOMPARE(userSet()->state(), Table::Browse);
        QCOMPARE(s()->fcLabel4->text(), QStringLiteral("Item ID: 3"));
        QCOMPARE(s()->SelectedSection(), 2);
        QVERIFY(!s()->BitBtn1->isEnabled());
        closeSampler();
        QCOMPARE(storedItems()[0].section, 4); // the choice was not saved
    }

    // Choosing a type while browsing does the same; in an edit it changes nothing more.
    void typeChosenWhileBrowsing()
    {
        writeUserSet(threeItems());
        openSampler();
        s()->PageControl1->setCurrentWidget(s()->TabSheet2);
        QComboBox* combo = s()->ComboBox1;
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Down);
        QCOMPARE(s()->TypeChoice(), 1);
        QCOMPARE(userSet()->state(), Table::Edit);
        QVERIFY(actionsEnabled(true, true, true));
        QTest::keyClick(combo->lineEdit(), Qt::Key_Escape); // Cancel
        QCOMPARE(userSet()->state(), Table::Browse);
        QCOMPARE(s()->TypeChoice(), 0);
        QTest::keyClick(combo, Qt::Key_Down);
        QCOMPARE(userSet()->state(), Table::Edit);
        QTest::mouseClick(s()->BitBtn1, Qt::LeftButton);
        QCOMPARE(panel(3), QStringLiteral(" Saved"));
        QVERIFY(storedItems()[0].multiple);
        QCOMPARE(storedItems()[0].section, 4);
        closeSampler();
    }

    // A typed type that names neither choice selects none, and Save leaves the stored type.
    void typedTypeNamesNeither_data()
    {
        QTest::addColumn<bool>("multiple");
        QTest::newRow("single stays single") << false;
        QTest::newRow("multiple stays multiple") << true;
    }
    void typedTypeNamesNeither()
    {
        QFETCH(bool, multiple);
        writeUserSet({ { QStringLiteral("q"), 2, multiple, QString() } });
        openSampler();
        s()->PageControl1->setCurrentWidget(s()->TabSheet2);
        QLineEdit* edit = s()->ComboBox1->lineEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("Both"));
        QCOMPARE(s()->TypeChoice(), -1);
        QCOMPARE(userSet()->state(), Table::Edit);
        QTest::keyClick(edit, Qt::Key_Return); // Save
        QCOMPARE(storedItems()[0].multiple, multiple);
        QCOMPARE(s()->TypeChoice(), multiple ? 1 : 0); // shown again from the record
        closeSampler();
    }

    // Delete asks first; Cancel keeps the item, OK removes it and makes the next (or, for the
    // last, the previous) item current; removing the only item leaves an empty set.
    void deleteItem_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QStringList>("tree");
        QTest::newRow("cancel") << 3 << 2 << int(MessageBoxes::Cancel) << "Item ID: 2"
                                << QStringList { "1", "2", "3" };
        QTest::newRow("middle item")
            << 3 << 2 << int(MessageBoxes::Ok) << "Item ID: 3" << QStringList { "1", "3" };
        QTest::newRow("last item")
            << 3 << 3 << int(MessageBoxes::Ok) << "Item ID: 2" << QStringList { "1", "2" };
        QTest::newRow("only item")
            << 1 << 1 << int(MessageBoxes::Ok) << "The question set is empty" << QStringList();
    }
    void deleteItem()
    {
        QFETCH(int, items);
        QFETCH(int, chosen);
        QFETCH(int, answer);
        writeUserSet(threeItems().mid(0, items));
        openSampler();
        clickNode(chosen);
        ScriptedMessageBoxes boxes;
        boxes.answer(answer);
        s()->DelAct->trigger();
        QCOMPARE(boxes.asked().size(), size_t(1));
        QCOMPARE(boxes.asked()[0].text, QStringLiteral("Are you sure to delete this item?"));
        QCOMPARE(boxes.asked()[0].type, MessageBoxes::Confirmation);
        QCOMPARE(boxes.asked()[0].buttons, MessageBoxes::Ok | MessageBoxes::Cancel);
        QTEST(s()->fcLabel4->text(), "header");
        QTEST(treeTexts(), "tree");
        const bool empty = s()->TreeModel()->rowCount() == 0;
        QVERIFY(actionsEnabled(true, !empty, !empty));
        if (empty) {
            QCOMPARE(panel(0), QStringLiteral(" Empty"));
            QCOMPARE(panel(1), QStringLiteral(" Items: 0"));
        } else {
            QCOMPARE(currentTreeText(), s()->fcLabel4->text().mid(9));
        }
        closeSampler();
        QFETCH(QStringList, tree);
        QStringList stored;
        for (const Stored& item : storedItems())
            stored << QString::number(item.qid);
        QCOMPARE(stored, tree);
    }
    // Edit by command: Edit Item and Modified before anything is typed, the commands locked until
    // Save; an item with no section and no type shows neither.
    void editByCommand()
    {
        writeUserSet({ { QStringLiteral("no section"), 0, false, QString() } });
        openSampler();
        QCOMPARE(s()->SelectedSection(), -1);
        QCOMPARE(s()->TypeChoice(), 0);
        s()->EditAct->trigger();
        QCOMPARE(userSet()->state(), Table::Edit);
        QCOMPARE(s()->fcLabel4->text(), QStringLiteral("Edit Item"));
        QCOMPARE(panel(2), QStringLiteral(" Edit Item"));
        QCOMPARE(panel(3), QStringLiteral(" Modified"));
        QCOMPARE(panel(0), QStringLiteral(" Item ID: 1"));
        QCOMPARE(panel(1), QStringLiteral(" Items: 1"));
        QVERIFY(actionsEnabled(false, false, false));
        QVERIFY(!s()->fcDBTreeView1->isEnabled());
        QVERIFY(s()->BitBtn1->isEnabled() && s()->BitBtn2->isEnabled());
        clickSection(5);
        QTest::mouseClick(s()->BitBtn1, Qt::LeftButton);
        QCOMPARE(s()->fcLabel4->text(), QStringLiteral("Item ID: 1"));
        QCOMPARE(panel(3), QStringLiteral(" Saved"));
        QVERIFY(actionsEnabled(true, true, true));
        closeSampler();
        QCOMPARE(storedItems()[0].section, 6);
        QVERIFY(!storedItems()[0].multiple);
    }

    // Save with no section chosen refuses, asks for one and keeps the new item pending; once a
    // section is chosen the item is stored with it, as the first of the set.
    void saveWithoutSection()
    {
        writeUserSet({});
        openSampler();
        s()->AddAct->trigger();
        ScriptedMessageBoxes boxes;
        QTest::mouseClick(s()->BitBtn1, Qt::LeftButton);
        QCOMPARE(boxes.asked().size(), size_t(1));
        QCOMPARE(boxes.asked()[0].text, QStringLiteral("Please select a section for this item."));
        QCOMPARE(boxes.asked()[0].type, MessageBoxes::Information);
        QCOMPARE(boxes.asked()[0].buttons, int(MessageBoxes::Ok));
        QCOMPARE(userSet()->state(), Table::Insert);
        QCOMPARE(s()->fcLabel4->text(), QStringLiteral("Add new item"));
        QCOMPARE(panel(3), QStringLiteral(" Modified"));
        QVERIFY(s()->BitBtn1->isEnabled());
        QCOMPARE(s()->PageControl1->currentWidget(), s()->TabSheet2);
        QCOMPARE(QApplication::focusWidget(), s()->ListBox1);
        QVERIFY(storedItems().isEmpty());
        clickSection(1);
        QTest::mouseClick(s()->BitBtn1, Qt::LeftButton);
        QCOMPARE(boxes.asked().size(), size_t(1));
        QCOMPARE(userSet()->state(), Table::Browse);
        QCOMPARE(s()->fcLabel4->text(), QStringLiteral("Item ID: 1"));
        QCOMPARE(panel(1), QStringLiteral(" Items: 1"));
        QVERIFY(actionsEnabled(true, true, true));
        QCOMPARE(treeTexts(), QStringList({ "1" }));
        closeSampler();
        QCOMPARE(storedItems().size(), 1);
        QCOMPARE(storedItems()[0].section, 2);
    }

    // A section chosen on an empty set starts a new item; like Add, it can only be saved or
    // cancelled, so no item gets stored without a section by moving away.
    void sectionChosenOnEmptySet()
    {
        writeUserSet({});
        openSampler();
        clickSection(3);
        QCOMPARE(userSet()->state(), Table::Insert);
        QCOMPARE(s()->fcLabel4->text(), QStringLiteral("Add new item"));
        QVERIFY(actionsEnabled(false, false, false));
        QTest::mouseClick(s()->BitBtn1, Qt::LeftButton);
        QCOMPARE(storedItems().size(), 1);
        QCOMPARE(storedItems()[0].section, 4);
        QVERIFY(actionsEnabled(true, true, true));
        closeSampler();
    }

    // Empty question set warns, and on OK drops a pending addition, reopens the set for
    // exclusive use and removes every item; anything else leaves the set alone.
    void emptyQuestionSet_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("adding");
        QTest::newRow("cancel") << int(MessageBoxes::Cancel) << false;
        QTest::newRow("ok while browsing") << int(MessageBoxes::Ok) << false;
        QTest::newRow("ok during an addition") << int(MessageBoxes::Ok) << true;
    }
    void emptyQuestionSet()
    {
        QFETCH(int, answer);
        QFETCH(bool, adding);
        writeUserSet(threeItems());
        openSampler();
        if (adding)
            s()->AddAct->trigger();
        ScriptedMessageBoxes boxes;
        boxes.answer(answer);
        s()->Emptyquestionset1->trigger();
        QCOMPARE(boxes.asked().size(), size_t(1));
        QCOMPARE(boxes.asked()[0].text,
            QStringLiteral(
                "This action will erase all items in this question set!\rAre you sure?"));
        QCOMPARE(boxes.asked()[0].type, MessageBoxes::Warning);
        QCOMPARE(boxes.asked()[0].buttons, MessageBoxes::Ok | MessageBoxes::Cancel);
        QVERIFY(userSet()->isOpen());
        if (answer != MessageBoxes::Ok) {
            QCOMPARE(s()->fcLabel4->text(), QStringLiteral("Item ID: 1"));
            QCOMPARE(treeTexts().size(), 3);
            QVERIFY(!userSet()->exclusive());
            closeSampler();
            QCOMPARE(storedItems().size(), 3);
            return;
        }
        QVERIFY(userSet()->exclusive());
        QCOMPARE(userSet()->state(), Table::Browse);
        QCOMPARE(s()->fcLabel4->text(), QStringLiteral("The question set is empty"));
        QCOMPARE(panel(0), QStringLiteral(" Empty"));
        QCOMPARE(panel(1), QStringLiteral(" Items: 0"));
        QCOMPARE(panel(2), QStringLiteral("  Browsing"));
        if (adding)
            QCOMPARE(panel(3), QString());
        QVERIFY(actionsEnabled(true, false, false));
        QVERIFY(s()->fcDBTreeView1->isEnabled());
        QVERIFY(treeTexts().isEmpty());
        // Held for this program alone while the sampler is open.
        Table other;
        other.setTableName(QStringLiteral("korvaneusr.DAT"));
        ScriptedMessageBoxes noBoxes;
        QVERIFY_THROWS_EXCEPTION(AppError, other.open());
        closeSampler();
        QVERIFY(userSet()->exclusive()); // also for later openings
        QVERIFY(storedItems().isEmpty());
    }

    // Closing asks first: Cancel keeps the window and the pending change, OK drops it.
    void closeCancelled()
    {
        writeUserSet(threeItems());
        openSampler();
        clickSection(0);
        QCOMPARE(userSet()->state(), Table::Edit);
        ScriptedMessageBoxes boxes;
        boxes.answer(MessageBoxes::Cancel);
        s()->close();
        QCOMPARE(boxes.asked().size(), size_t(1));
        QCOMPARE(boxes.asked()[0].text, QStringLiteral("Are you sure to exit?"));
        QVERIFY(s()->isVisible());
        QVERIFY(!forms().MainForm->isVisible());
        QCOMPARE(userSet()->state(), Table::Edit);
        QCOMPARE(s()->SelectedSection(), 0);
        QCOMPARE(panel(3), QStringLiteral(" Modified"));
        QVERIFY(s()->BitBtn1->isEnabled());
        QTest::mouseClick(s()->BitBtn1, Qt::LeftButton);
        closeSampler();
        QCOMPARE(storedItems()[0].section, 1);
    }

    // Closing during an addition drops it; the sampler reopens with the toolbar enabled and no
    // trace of the unsaved item.
    void closeDuringAddThenReopen()
    {
        writeUserSet(threeItems());
        openSampler();
        s()->AddAct->trigger();
        clickSection(2);
        QCOMPARE(userSet()->state(), Table::Insert);
        closeSampler();
        QCOMPARE(panel(3), QString());
        QCOMPARE(storedItems().size(), 3);
        openSampler();
        QVERIFY(actionsEnabled(true, true, true));
        QVERIFY(s()->fcDBTreeView1->isEnabled());
        QVERIFY(!s()->BitBtn1->isEnabled());
        QCOMPARE(s()->fcLabel4->text(), QStringLiteral("Item ID: 1"));
        QCOMPARE(panel(1), QStringLiteral(" Items: 3"));
        QCOMPARE(treeTexts(), QStringList({ "1", "2", "3" }));
        QCOMPARE(s()->PageControl1->currentIndex(), 0);
        closeSampler();
    }

    // Status panel 3 keeps its text across openings.
    void savedKeptAcrossOpenings()
    {
        writeUserSet(threeItems());
        openSampler();
        s()->EditAct->trigger();
        QTest::mouseClick(s()->BitBtn1, Qt::LeftButton);
        QCOMPARE(panel(3), QStringLiteral(" Saved"));
        closeSampler();
        openSampler();
        QCOMPARE(panel(3), QStringLiteral(" Saved"));
        closeSampler();
    }

    // Enter presses Save and Escape presses Cancel where the focused control leaves the key
    // alone; while browsing both are disabled and the keys do nothing.
    void enterAndEscape()
    {
        writeUserSet(threeItems());
        openSampler();
        s()->PageControl1->setCurrentWidget(s()->TabSheet2);
        QTest::keyClick(s()->ListBox1, Qt::Key_Return);
        QCOMPARE(userSet()->state(), Table::Browse);
        QTest::keyClick(s()->ListBox1, Qt::Key_Down); // a direct change of the section
        QCOMPARE(userSet()->state(), Table::Edit);
        QCOMPARE(s()->SelectedSection(), 4);
        QTest::keyClick(s()->ListBox1, Qt::Key_Escape);
        QCOMPARE(userSet()->state(), Table::Browse);
        QCOMPARE(s()->SelectedSection(), 3);
        QCOMPARE(panel(3), QString());
        QTest::keyClick(s()->ListBox1, Qt::Key_Down);
        QTest::keyClick(s()->ListBox1, Qt::Key_Enter);
        QCOMPARE(userSet()->state(), Table::Browse);
        QCOMPARE(panel(3), QStringLiteral(" Saved"));
        closeSampler();
        QCOMPARE(storedItems()[0].section, 5);
    }

    // The "Type, Section" tab hands the focus to the section list.
    void typeSectionTabFocus()
    {
        writeUserSet(threeItems());
        openSampler();
        s()->PageControl1->setCurrentWidget(s()->TabSheet4);
        s()->PageControl1->setCurrentWidget(s()->TabSheet2);
        QCOMPARE(QApplication::focusWidget(), s()->ListBox1);
        QTest::keyClick(s()->PageControl1->tabBar(), Qt::Key_Right);
        QTest::keyClick(s()->PageControl1->tabBar(), Qt::Key_Left);
        QCOMPARE(QApplication::focusWidget(), s()->ListBox1);
        closeSampler();
    }
    // Add starts an empty item with the focus in the question; what is typed on the four tabs is
    // what Save stores, with the Q_ID the table gives it.
    void addTypedItem()
    {
        writeUserSet(threeItems());
        openSampler();
        s()->PageControl1->setCurrentWidget(s()->TabSheet3);
        s()->AddAct->trigger();
        QCOMPARE(s()->PageControl1->currentWidget(), s()->TabSheet1);
        QCOMPARE(QApplication::focusWidget(), s()->DBMemo1);
        QVERIFY(s()->DBMemo1->toPlainText().isEmpty());
        QVERIFY(s()->DBMemo2->toPlainText().isEmpty());
        for (int i = 0; i < 6; ++i) {
            QVERIFY(s()->DBEdits[size_t(i)]->text().isEmpty());
            QVERIFY(!s()->DBCheckBoxes[size_t(i)]->isChecked());
        }
        QTest::keyClicks(s()->DBMemo1, QStringLiteral("Which two?"));
        QTest::keyClick(s()->DBMemo1, Qt::Key_Return); // a new line in the memo, not Save
        QTest::keyClicks(s()->DBMemo1, QStringLiteral("Pick both."));
        QCOMPARE(userSet()->state(), Table::Insert);
        s()->PageControl1->setCurrentWidget(s()->TabSheet3);
        QTest::keyClicks(s()->DBEdits[0], QStringLiteral("alpha"));
        QTest::keyClicks(s()->DBEdits[5], QStringLiteral("zeta"));
        QTest::mouseClick(s()->DBCheckBoxes[5], Qt::LeftButton);
        // Texts do not change while an item is typed.
        QCOMPARE(s()->fcLabel4->text(), QStringLiteral("Add new item"));
        QCOMPARE(panel(2), QStringLiteral(" Add new item"));
        QCOMPARE(panel(3), QStringLiteral(" Modified"));
        s()->PageControl1->setCurrentWidget(s()->TabSheet4);
        QTest::keyClicks(s()->DBMemo2, QStringLiteral("Because."));
        QTest::mouseClick(s()->BitBtn1, Qt::LeftButton);
        QCOMPARE(s()->fcLabel4->text(), QStringLiteral("Item ID: 4"));
        closeSampler();

        Table user;
        user.setTableName(QStringLiteral("korvaneusr.DAT"));
        user.open();
        QVERIFY(user.findKey(4));
        QCOMPARE(user.asString(QStringLiteral("Q_TEXT")), QStringLiteral("Which two?\nPick both."));
        QCOMPARE(user.asString(QStringLiteral("Q_EXPL")), QStringLiteral("Because."));
        QCOMPARE(user.asString(QStringLiteral("Q1")), QStringLiteral("alpha"));
        QCOMPARE(user.asString(QStringLiteral("Q6")), QStringLiteral("zeta"));
        QVERIFY(user.asBoolean(QStringLiteral("A6")));
        QVERIFY(!user.asBoolean(QStringLiteral("A1")));
        QCOMPARE(user.asInteger(QStringLiteral("Q_SECT")), 4); // from item 1, current before
        for (const char* field : { "Q_EXAM_N", "Q_SIM", "PICT1", "PICT2", "Q_OR_NUMBER", "U_MEMO",
                 "Q2", "Q3", "Q4", "Q5" })
            QVERIFY2(user.isNull(QLatin1String(field)), field);
    }

    // Typing while browsing starts an edit with the commands still enabled; the navigator's
    // next button then saves the typing without a question, also when moving by the tree.
    void typedWhileBrowsingSavedByMoving_data()
    {
        QTest::addColumn<bool>("byTree");
        QTest::newRow("navigator") << false;
        QTest::newRow("tree") << true;
    }
    void typedWhileBrowsingSavedByMoving()
    {
        QFETCH(bool, byTree);
        writeUserSet(threeItems());
        openSampler();
        ScriptedMessageBoxes boxes;
        s()->PageControl1->setCurrentWidget(s()->TabSheet4);
        s()->DBMemo2->setFocus();
        s()->DBMemo2->moveCursor(QTextCursor::End);
        QTest::keyClicks(s()->DBMemo2, QStringLiteral(" Port 53."));
        QCOMPARE(userSet()->state(), Table::Edit);
        QCOMPARE(s()->fcLabel4->text(), QStringLiteral("Edit Item"));
        QVERIFY(actionsEnabled(true, true, true));
        QVERIFY(s()->DBNavigator1->isEnabled());
        QVERIFY(s()->BitBtn1->isEnabled());
        if (byTree)
            clickNode(2);
        else
            QTest::mouseClick(s()->DBNavigator1->button(DbNavigator::Next), Qt::LeftButton);
        QVERIFY(boxes.asked().empty());
        QCOMPARE(userSet()->state(), Table::Browse);
        QCOMPARE(s()->fcLabel4->text(), QStringLiteral("Item ID: 2"));
        QCOMPARE(currentTreeText(), QStringLiteral("2"));
        QCOMPARE(s()->DBMemo2->toPlainText(), QStringLiteral("Both."));
        QCOMPARE(panel(3), QStringLiteral(" Modified")); // kept until Save or Cancel
        QTest::mouseClick(s()->DBNavigator1->button(DbNavigator::First), Qt::LeftButton);
        QCOMPARE(s()->DBMemo2->toPlainText(), QStringLiteral("53. Port 53."));
        closeSampler();
    }

    // A flag ticked while browsing and an unchanged edit dropped by moving away.
    void flagTickedWhileBrowsing()
    {
        writeUserSet(threeItems());
        openSampler();
        s()->PageControl1->setCurrentWidget(s()->TabSheet3);
        QVERIFY(s()->DBCheckBoxes[0]->isChecked());
        QCOMPARE(s()->DBEdits[0]->text(), QStringLiteral("first"));
        QTest::mouseClick(s()->DBCheckBoxes[1], Qt::LeftButton);
        QCOMPARE(userSet()->state(), Table::Edit);
        QTest::mouseClick(s()->DBNavigator1->button(DbNavigator::Last), Qt::LeftButton);
        QCOMPARE(s()->fcLabel4->text(), QStringLiteral("Item ID: 3"));
        QVERIFY(!s()->DBCheckBoxes[1]->isChecked());
        // Navigator: at the last item only First and Prior can move.
        QVERIFY(s()->DBNavigator1->button(DbNavigator::First)->isEnabled());
        QVERIFY(!s()->DBNavigator1->button(DbNavigator::Last)->isEnabled());
        QTest::mouseClick(s()->DBNavigator1->button(DbNavigator::First), Qt::LeftButton);
        QVERIFY(s()->DBCheckBoxes[1]->isChecked());
        closeSampler();
    }

    // Closing with Cancel keeps typed text pending; Cancel then restores the stored text.
    void closeCancelledKeepsTyping()
    {
        writeUserSet(threeItems());
        openSampler();
        s()->DBMemo1->setFocus();
        s()->DBMemo1->selectAll();
        QTest::keyClicks(s()->DBMemo1, QStringLiteral("Changed"));
        ScriptedMessageBoxes boxes;
        boxes.answer(MessageBoxes::Cancel);
        s()->close();
        QVERIFY(s()->isVisible());
        QCOMPARE(userSet()->state(), Table::Edit);
        QCOMPARE(s()->DBMemo1->toPlainText(), QStringLiteral("Changed"));
        QCOMPARE(userSet()->asString(QStringLiteral("Q_TEXT")), QStringLiteral("Changed"));
        QTest::keyClick(s()->DBMemo1, Qt::Key_Escape); // Cancel
        QCOMPARE(userSet()->state(), Table::Browse);
        QCOMPARE(s()->DBMemo1->toPlainText(), threeItems()[0].question);
        QCOMPARE(panel(3), QString());
        closeSampler();
        QCOMPARE(storedItems()[0].question, threeItems()[0].question);
    }

    // Widening the window widens the answer edits, each ending 10 pixels before the right edge
    // of the answers area.
    void wideningWidensAnswers_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("646") << 646;
        QTest::newRow("900") << 900;
        QTest::newRow("1200") << 1200;
    }
    void wideningWidensAnswers()
    {
        QFETCH(int, width);
        writeUserSet(threeItems());
        s()->resize(646, 481);
        openSampler();
        s()->PageControl1->setCurrentWidget(s()->TabSheet3);
        s()->resize(width, 520);
        QTRY_COMPARE(s()->width(), width);
        QTRY_COMPARE(s()->ScrollBox2->width() > width - 220, true);
        for (const DbEdit* edit : s()->DBEdits) {
            QCOMPARE(edit->x(), 44);
            QCOMPARE(edit->x() + edit->width(), s()->ScrollBox2->width() - 10);
        }
        QCOMPARE(s()->DBEdits[0]->y(), 32);
        QCOMPARE(s()->DBEdits[5]->y(), 212);
        QCOMPARE(s()->DBCheckBoxes[0]->x(), 12);
        // Resized while another tab shows, the edits are right when their tab comes back.
        s()->PageControl1->setCurrentWidget(s()->TabSheet1);
        s()->resize(width + 50, 520);
        QTRY_COMPARE(s()->width(), width + 50);
        s()->PageControl1->setCurrentWidget(s()->TabSheet3);
        QTRY_COMPARE(
            s()->DBEdits[2]->x() + s()->DBEdits[2]->width(), s()->ScrollBox2->width() - 10);
        s()->resize(646, 481);
        closeSampler();
    }

    // The window as the design gives it.
    void layout()
    {
        writeUserSet(threeItems());
        s()->resize(646, 481);
        openSampler();
        QCOMPARE(s()->windowTitle(), QStringLiteral("Vantrel Test Sampler"));
        QCOMPARE(s()->minimumSize(), QSize(646, 462));
        QCOMPARE(s()->fcDBTreeView1->width(), 125);
        QCOMPARE(s()->Splitter1->handleWidth(), 3);
        QStringList tabs;
        for (int i = 0; i < s()->PageControl1->count(); ++i)
            tabs << s()->PageControl1->tabText(i);
        QCOMPARE(tabs,
            QStringList({ "Test question", "Type, Section", "Responce choices", "Explanation" }));
        const int panelWidths[] = { 70, 80, 100, 100 };
        for (int i = 0; i < 4; ++i)
            QCOMPARE(s()->StatusPanels[size_t(i)]->width(), panelWidths[i]);
        QCOMPARE(s()->BitBtn1->size(), QSize(85, 29));
        QCOMPARE(s()->BitBtn2->size(), QSize(85, 29));
        QCOMPARE(s()->BitBtn1->text(), QStringLiteral("Save"));
        QCOMPARE(s()->BitBtn2->text(), QStringLiteral("Cancel"));
        // Save and Cancel at the bottom right, the navigator at the left.
        const QPoint save = s()->BitBtn2->mapTo(s(), QPoint(s()->BitBtn2->width(), 0));
        QVERIFY(s()->width() - save.x() < 12);
        QVERIFY(s()->DBNavigator1->mapTo(s(), QPoint(0, 0)).x() < 140);
        QCOMPARE(s()->ComboBox1->itemText(0), QStringLiteral("Single responce"));
        QCOMPARE(s()->ComboBox1->itemText(1), QStringLiteral("Multiple responces"));
        QVERIFY(s()->ComboBox1->isEditable());
        QCOMPARE(s()->ListBox1->geometry().size(), QSize(301, 153));
        QCOMPARE(s()->ComboBox1->geometry(), QRect(88, 36, 301, 24));
        QCOMPARE(s()->fcLabel4->textColor(), QColor(0x00, 0xFF, 0xFF));
        QCOMPARE(s()->fcLabel4->font().family(), QStringLiteral("Verdana"));
        QVERIFY(s()->fcLabel4->font().bold());
        for (int i = 0; i < 6; ++i)
            QCOMPARE(
                s()->DBCheckBoxes[size_t(i)]->text(), QString(QChar(u'a' + i)) + QLatin1Char('.'));
        closeSampler();
    }

    // A new item written in the sampler is taken by a user exam, without exhibits and without
    // the Note button.
    void userExamTakesNewItem()
    {
        writeUserSet({});
        openSampler();
        s()->AddAct->trigger();
        QTest::keyClicks(s()->DBMemo1, QStringLiteral("My own question?"));
        clickSection(2);
        s()->PageControl1->setCurrentWidget(s()->TabSheet3);
        QTest::keyClicks(s()->DBEdits[0], QStringLiteral("right"));
        QTest::keyClicks(s()->DBEdits[1], QStringLiteral("wrong"));
        QTest::mouseClick(s()->DBCheckBoxes[0], Qt::LeftButton);
        QTest::mouseClick(s()->BitBtn1, Qt::LeftButton);
        closeSampler();

        TTestForm* t = forms().TestForm;
        t->Settings.TimerOn = false;
        t->setWindowState(Qt::WindowNoState);
        t->resize(1000, 700);
        t->show();
        QVERIFY(QTest::qWaitForWindowExposed(t));
        QTimer::singleShot(100, [] {
            TNameForm* d = forms().NameForm;
            QVERIFY(d->isVisible());
            d->NameEdit->setText(QStringLiteral("Sam"));
            QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
        });
        t->UserAct->trigger();
        QCOMPARE(t->SessionMode, qint32(ExamRunning));
        QCOMPARE(t->ItemCount, 1);
        QCOMPARE(t->dtCurrentSet->asString(QStringLiteral("Q_TEXT")),
            QStringLiteral("My own question?"));
        QCOMPARE(t->dtCurrentSet->asInteger(QStringLiteral("Q_SECT")), 3);
        QCOMPARE(t->dtCurrentSet->asInteger(QStringLiteral("Q_OR_NUMBER")), 1);
        QVERIFY(t->NoteButton->isHidden());
        QVERIFY(!t->ExhBtnA->isVisible() && !t->ExhBtnB->isVisible());
        QVERIFY(t->findChild<QWidget*>(QStringLiteral("RadioButton1"))->isVisible());
        QVERIFY(!t->findChild<QWidget*>(QStringLiteral("RadioButton3"))->isVisible());
        t->SessionMode = NoExam;
        t->CloseCurrentExam();
        t->hide();
    }
};

KORVANE_TEST_MAIN(TestSampler)
#include "tst_sampler.moc"
