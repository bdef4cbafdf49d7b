/*
 * Builds the test sampler window: a tree of item IDs beside tabbed editors bound to the user-set
 * table, the item actions in menu, toolbar and popup, Save and Cancel, and a four-panel status
 * bar. The table drives the window: the editors write into its current record, TDM sets header,
 * panels and buttons from its state, and RefreshTree and SyncTree keep the tree on its current
 * record. m_syncing marks changes the window makes to its own controls, so their signals neither
 * start an edit nor move the table. Open fills the section list and opens the table before the
 * window is shown. Closing asks first, then unlocks the actions, shows the main window again and
 * closes the table.
 */
#include "SamplerUnit.h"

#include "app/AboutUnit.h"
#include "app/Forms.h"
#include "app/MainUnit.h"
#include "sampler/ImportUnit.h"
#include "sampler/ItemTree.h"
#include "sampler/Rep1Unit.h"
#include "sampler/SamplerTexts.h"
#include "store/SectionNames.h"
#include "store/Table.h"
#include "toolkit/DbControls.h"
#include "toolkit/Fonts.h"
#include "toolkit/MessageBoxes.h"
#include "toolkit/Modal.h"
#include "toolkit/OutlinedLabel.h"
#include "toolkit/Panel.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
const QColor clAqua(0x00, 0xFF, 0xFF);
const QColor clGreen(0x00, 0x80, 0x00);
const QColor clRed(0xC0, 0x00, 0x00);
const QColor clNavy(0x00, 0x00, 0x80);

// Fixed pixel widths of status panels 0 to 3, in the order buildStatusBar adds them.
constexpr int StatusWidths[4] = { 70, 80, 100, 100 };
// Rows of the answer choices: the edits' tops; check boxes and edits at these lefts.
constexpr int ChoiceTops[6] = { 32, 68, 104, 140, 176, 212 };
constexpr int CheckBoxLeft = 12;
// Each check box runs from CheckBoxLeft to 2 pixels short of EditLeft, so it is 44 - 12 - 2 = 30
// pixels wide.
constexpr int EditLeft = 44;

QFont controlFont()
{
    return Fonts::pixelFont(QStringLiteral("MS Sans Serif"), 13);
}

// An empty picture of size x size pixels with as many dots as the screen's scale asks for, so
// that what is drawn on it stays sharp at 200 %.
QPixmap canvas(int size)
{
    const qreal scale = qApp->devicePixelRatio();
    // At a scale of 2, a 16-pixel canvas holds 32 by 32 dots but still paints as 16 logical
    // pixels, because the ratio is set on the pixmap.
    QPixmap pm(QSize(size, size) * scale);
    pm.setDevicePixelRatio(scale);
    // A transparent start lets only the drawn strokes show over the toolbar, tree or button
    // behind.
    pm.fill(Qt::transparent);
    return pm;
}

// The pictures of the window's image list, drawn at 24 pixels (toolbar) or 16 (tree, buttons).
QPixmap page(int size, const QColor& fold)
{
    QPixmap pm = canvas(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Shapes are laid out on a 16-unit grid and scaled by s. At size 24, s is 1.5, so the sheet's
    // top-left corner (3, 1) lands at (4.5, 1.5).
    const qreal s = size / 16.0;
    QPainterPath sheet;
    sheet.moveTo(3 * s, 1 * s);
    sheet.lineTo(10 * s, 1 * s);
    sheet.lineTo(13 * s, 4 * s);
    sheet.lineTo(13 * s, 15 * s);
    sheet.lineTo(3 * s, 15 * s);
    sheet.closeSubpath();
    p.fillPath(sheet, Qt::white);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), s));
    p.drawPath(sheet);
    // The folded corner takes the colour passed in, the one part that differs between pictures
    // built on a page.
    p.fillRect(QRectF(10 * s, 1 * s, 3 * s, 3 * s), fold);
    p.setPen(QPen(QColor(0x90, 0x90, 0x90), s * 0.8));
    for (int line = 0; line < 4; ++line)
        p.drawLine(QPointF(5 * s, (6 + 2.2 * line) * s), QPointF(11 * s, (6 + 2.2 * line) * s));
    return pm;
}

QPixmap addPicture(int size)
{
    QPixmap pm = page(size, clNavy);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size / 16.0;
    // A green plus centred at (11.5, 11.5) in the lower right of the page, drawn over the text
    // lines.
    p.setPen(QPen(clGreen, 2.6 * s, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(11.5 * s, 8 * s), QPointF(11.5 * s, 15 * s));
    p.drawLine(QPointF(8 * s, 11.5 * s), QPointF(15 * s, 11.5 * s));
    return pm;
}

QPixmap editPicture(int size)
{
    QPixmap pm = page(size, clNavy);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size / 16.0;
    // A pencil across the page.
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 0.8 * s));
    QPolygonF pencil;
    // The pencil runs from its blunt end at the top right down to its point near (6.8, 15.2) at
    // the bottom left.
    pencil << QPointF(14.5 * s, 6 * s) << QPointF(16 * s, 7.5 * s) << QPointF(9 * s, 14.5 * s)
           << QPointF(6.8 * s, 15.2 * s) << QPointF(7.5 * s, 13 * s);
    p.setBrush(QColor(0xF0, 0xB0, 0x20));
    p.drawPolygon(pencil);
    return pm;
}

QPixmap crossPicture(int size, const QColor& color)
{
    QPixmap pm = canvas(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size / 16.0;
    p.setPen(QPen(color, 2.8 * s, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3.5 * s, 3.5 * s), QPointF(12.5 * s, 12.5 * s));
    p.drawLine(QPointF(12.5 * s, 3.5 * s), QPointF(3.5 * s, 12.5 * s));
    return pm;
}

QPixmap deletePicture(int size)
{
    QPixmap pm = page(size, clNavy);
    QPainter p(&pm);
    // The red cross is drawn at two thirds of the size and placed in the lower right. At 24 pixels
    // it is a 16-pixel cross drawn at (8, 8).
    p.drawPixmap(size / 3, size / 3, crossPicture(size * 2 / 3, clRed));
    return pm;
}

QPixmap tickPicture(int size)
{
    QPixmap pm = canvas(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size / 16.0;
    p.setPen(QPen(clGreen, 2.8 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The tick goes down from the left to its lowest point at (6.5, 12.5), then up to the top
    // right.
    p.drawPolyline(QPolygonF() << QPointF(2.5 * s, 8.5 * s) << QPointF(6.5 * s, 12.5 * s)
                               << QPointF(13.5 * s, 3.5 * s));
    return pm;
}

// A grey copy for the disabled look.
QPixmap greyed(const QPixmap& pm)
{
    // Converted to ARGB32 so each scan line can be read and written as QRgb values.
    QImage img = pm.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            // The grey level ranges from 128 to 213: black gives 128 and white gives 128 + 255 / 3
            // = 213. Every pixel turns a light grey while its alpha is kept.
            const int g = 128 + qGray(line[x]) / 3;
            line[x] = qRgba(g, g, g, qAlpha(line[x]));
        }
    }
    return QPixmap::fromImage(img);
}

// A picture in two states: as drawn, and greyed while disabled.
QIcon twoState(const QPixmap& pm)
{
    QIcon icon(pm);
    // Registered as the Disabled pixmap, so actions and buttons change their look on their own
    // when disabled.
    icon.addPixmap(greyed(pm), QIcon::Disabled);
    return icon;
}

QLabel* hint(const QString& text)
{
    // The label has no parent; the layout or Panel it is added to takes it over.
    auto* label = new QLabel(text);
    label->setFont(controlFont());
    return label;
}
} // namespace

// userSet() reads forms().DM, so the data module must exist before this window is built.
// buildActions must run before the menus, toolbar and tree, which all add AddAct, EditAct and
// DelAct.
TSamplerForm::TSamplerForm(QWidget* parent)
    : QMainWindow(parent)
{
    Forms::recordCreation("TSamplerForm");
    setObjectName(QStringLiteral("SamplerForm"));
    setWindowTitle(QStringLiteral("Vantrel Test Sampler"));
    setFont(Fonts::pixelFont(QStringLiteral("MS Sans Serif"), 11));
    resize(646, 481);
    move(104, 47);
    setMinimumSize(646, 462);

    buildActions();
    buildMenus();
    buildToolBar();
    buildTree();

    Splitter1 = new QSplitter(Qt::Horizontal);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(3);
    Splitter1->setChildrenCollapsible(false);
    Splitter1->addWidget(fcDBTreeView1);
    Splitter1->addWidget(buildEditingArea());
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    // The tree gets 125 pixels and the editing area the rest, less the 3-pixel handle. At the
    // initial width of 646, that is 518.
    Splitter1->setSizes({ 125, width() - 125 - 3 });
    setCentralWidget(Splitter1);
    buildStatusBar();

    // Runs last, so the table's signals only reach the window once every control exists.
    FormCreate();
}

void TSamplerForm::buildActions()
{
    // The three item actions are shared by the Items menu, the toolbar and the tree popup, so
    // enabling or disabling one action changes all three places.
    AddAct = new QAction(twoState(addPicture(24)), QStringLiteral("&Add new item"), this);
    AddAct->setObjectName(QStringLiteral("AddAct"));
    EditAct = new QAction(twoState(editPicture(24)), QStringLiteral("&Edit item"), this);
    EditAct->setObjectName(QStringLiteral("EditAct"));
    DelAct = new QAction(twoState(deletePicture(24)), QStringLiteral("&Delete Item"), this);
    DelAct->setObjectName(QStringLiteral("DelAct"));
    connect(AddAct, &QAction::triggered, this, &TSamplerForm::AddActExecute);
    connect(EditAct, &QAction::triggered, this, &TSamplerForm::EditActExecute);
    connect(DelAct, &QAction::triggered, this, &TSamplerForm::DelActExecute);
}

void TSamplerForm::buildMenus()
{
    File1 = menuBar()->addMenu(QStringLiteral("&File"));
    Exit1 = File1->addAction(QStringLiteral("E&xit"));
    Exit1->setObjectName(QStringLiteral("Exit1"));
    connect(Exit1, &QAction::triggered, this, &TSamplerForm::Exit1Click);

    Items1 = menuBar()->addMenu(QStringLiteral("&Items"));
    Items1->addAction(AddAct);
    Items1->addAction(EditAct);
    Items1->addAction(DelAct);
    Items1->addSeparator();
    Emptyquestionset1 = Items1->addAction(QStringLiteral("E&mpty question set"));
    Emptyquestionset1->setObjectName(QStringLiteral("Emptyquestionset1"));
    connect(Emptyquestionset1, &QAction::triggered, this, &TSamplerForm::Emptyquestionset1Click);
    // Questions from and to files of other programs; offered while the item actions are.
    Items1->addSeparator();
    ImportQuestions1 = Items1->addAction(QStringLiteral("&Import questions..."));
    ImportQuestions1->setObjectName(QStringLiteral("ImportQuestions1"));
    ExportQuestionSet1 = Items1->addAction(QStringLiteral("E&xport question set..."));
    ExportQuestionSet1->setObjectName(QStringLiteral("ExportQuestionSet1"));
    connect(ImportQuestions1, &QAction::triggered, this, &TSamplerForm::ImportQuestions1Click);
    connect(ExportQuestionSet1, &QAction::triggered, this, &TSamplerForm::ExportQuestionSet1Click);
    // QAction::changed fires on any property change of AddAct. Import and Export copy its enabled
    // state, so EnableActions(false) during an addition or edit turns them off as well.
    connect(AddAct, &QAction::changed, this, [this] {
        ImportQuestions1->setEnabled(AddAct->isEnabled());
        ExportQuestionSet1->setEnabled(AddAct->isEnabled());
    });

    Help1 = menuBar()->addMenu(QStringLiteral("&Help"));
    About1 = Help1->addAction(QStringLiteral("A&bout"));
    About1->setObjectName(QStringLiteral("About1"));
    connect(About1, &QAction::triggered, this, &TSamplerForm::About1Click);
}

void TSamplerForm::buildToolBar()
{
    ToolBar1 = addToolBar(QStringLiteral("Items"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar1->setIconSize(QSize(24, 24));
    ToolBar1->setContextMenuPolicy(Qt::PreventContextMenu);
    // Each action gets a fixed 96 by 39 button on the toolbar.
    for (QAction* a : { AddAct, EditAct, DelAct }) {
        ToolBar1->addAction(a);
        // widgetForAction returns the button the toolbar created for the action. The cast skips
        // any widget that is not a tool button.
        if (auto* b = qobject_cast<QToolButton*>(ToolBar1->widgetForAction(a))) {
            b->setFixedSize(96, 39);
            b->setAutoRaise(true); // flat
            b->setObjectName(a->objectName() + QStringLiteral("Button"));
        }
    }
    ToolBar1->addSeparator();
}

void TSamplerForm::buildTree()
{
    m_treeModel = new ItemTreeModel(this);
    // Every node shows the same 16-pixel page picture.
    m_treeModel->setPicture(QIcon(page(16, clAqua)));
    fcDBTreeView1 = new QTreeView;
    fcDBTreeView1->setObjectName(QStringLiteral("fcDBTreeView1"));
    fcDBTreeView1->setAccessibleName(QStringLiteral("Items"));
    fcDBTreeView1->setModel(m_treeModel);
    fcDBTreeView1->setHeaderHidden(true);
    fcDBTreeView1->setRootIsDecorated(false);
    fcDBTreeView1->setIndentation(25);
    fcDBTreeView1->setUniformRowHeights(true); // a large set scrolls without measuring each row
    fcDBTreeView1->setSelectionMode(QAbstractItemView::SingleSelection);
    fcDBTreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fcDBTreeView1->setFont(controlFont());
    fcDBTreeView1->setMinimumWidth(40);
    fcDBTreeView1->resize(125, fcDBTreeView1->height());
    // The selection model exists only once a model is set, so this connection must follow
    // setModel.
    connect(fcDBTreeView1->selectionModel(), &QItemSelectionModel::currentChanged, this,
        &TSamplerForm::TreeCurrentChanged);

    PopupMenu1 = new QMenu(fcDBTreeView1);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(AddAct);
    PopupMenu1->addAction(EditAct);
    PopupMenu1->addAction(DelAct);
    fcDBTreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    // An item view reports context-menu positions in viewport coordinates, so the point is mapped
    // from the viewport to place the popup under the cursor.
    connect(fcDBTreeView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        PopupMenu1->popup(fcDBTreeView1->viewport()->mapToGlobal(at));
    });
}

QWidget* TSamplerForm::buildEditingArea()
{
    auto* area = new QWidget;
    area->setObjectName(QStringLiteral("EditingArea"));
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel2 = new QFrame;
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Raised);
    QPalette grey = Panel2->palette();
    grey.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    Panel2->setPalette(grey);
    // Without auto-fill, the grey Window colour set on the palette would not be painted.
    Panel2->setAutoFillBackground(true);
    auto* headerLayout = new QHBoxLayout(Panel2);
    headerLayout->setContentsMargins(5, 5, 5, 5);
    fcLabel4 = new OutlinedLabel(QString());
    fcLabel4->setObjectName(QStringLiteral("fcLabel4"));
    fcLabel4->setFont(Fonts::pixelFont(QStringLiteral("Verdana"), 13, true));
    fcLabel4->setTextColor(clAqua);
    fcLabel4->setOutlined(false);
    fcLabel4->setShadowColor(Qt::black);
    fcLabel4->setShadowOffset(1);
    fcLabel4->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The label is kept at least 2 pixels taller than its font, so it does not shrink below its
    // text.
    fcLabel4->setMinimumHeight(QFontMetrics(fcLabel4->font()).height() + 2);
    headerLayout->addWidget(fcLabel4);
    layout->addWidget(Panel2);

    PageControl1 = new QTabWidget;
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setFont(controlFont());
    TabSheet1 = buildQuestionTab();
    TabSheet2 = buildTypeSectionTab();
    TabSheet3 = buildChoicesTab();
    TabSheet4 = buildExplanationTab();
    PageControl1->addTab(TabSheet1, QStringLiteral("Test question"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Type, Section"));
    PageControl1->addTab(TabSheet3, QStringLiteral("Responce choices"));
    PageControl1->addTab(TabSheet4, QStringLiteral("Explanation"));
    // The filter catches the tab control's Resize events, which widen the answer edits through
    // PageControl1Resize.
    PageControl1->installEventFilter(this);
    // Switching to the Type, Section tab puts the focus on the section list.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (PageControl1->widget(index) == TabSheet2)
            TabSheet2Enter();
    });
    layout->addWidget(PageControl1, 1);
    layout->addWidget(buildButtonStrip());
    return area;
}

QWidget* TSamplerForm::buildQuestionTab()
{
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("TabSheet1"));
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(20, 20, 20, 20);
    auto* label = hint(QStringLiteral("Enter the question text in the box bellow."));
    layout->addWidget(label);
    DBMemo1 = new DbMemo;
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setFont(controlFont());
    DBMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The memo edits field Q_TEXT of the user set's current record.
    DBMemo1->setTable(userSet());
    DBMemo1->setFieldName(QStringLiteral("Q_TEXT"));
    DBMemo1->setAccessibleName(QStringLiteral("Test question"));
    label->setBuddy(DBMemo1);
    layout->addWidget(DBMemo1, 1);
    return tab;
}

QWidget* TSamplerForm::buildTypeSectionTab()
{
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("TabSheet2"));
    auto* layout = new QVBoxLayout(tab);
    // Nothing stands in the bottom border, so a short tab cuts into it rather than the list.
    layout->setContentsMargins(30, 30, 30, 0);
    auto* inner = new Panel;
    layout->addWidget(inner, 1);

    auto* typeLabel = hint(QStringLiteral("Select item type:"));
    ComboBox1 = new QComboBox;
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // The box is editable so a type can be typed. NoInsert keeps the list at its two entries, and
    // TypeChoice matches the typed text against them.
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->addItems(
        { QStringLiteral("Single responce"), QStringLiteral("Multiple responces") });
    ComboBox1->setFont(controlFont());
    typeLabel->setBuddy(ComboBox1);
    auto* sectionLabel = hint(QStringLiteral("Select item section:"));
    ListBox1 = new QListWidget;
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setFont(controlFont());
    ListBox1->setUniformItemSizes(true);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    sectionLabel->setBuddy(ListBox1);
    inner->place(typeLabel, QRect(88, 16, 301, 16));
    inner->place(ComboBox1, QRect(88, 36, 301, 24));
    inner->place(sectionLabel, QRect(88, 76, 301, 16));
    inner->place(ListBox1, QRect(88, 94, 301, 153));

    // All four connections skip calls while m_syncing is set. ShowType, ShowSection and the list
    // filling in OpenUserSet therefore never put the table into Edit; only the user's own changes
    // do.
    connect(ComboBox1, &QComboBox::activated, this, [this] {
        if (!m_syncing)
            ComboBox1Change();
    });
    // The filter on the line edit lets Enter and Escape reach Save and Cancel even though the
    // combo box would keep those keys.
    ComboBox1->lineEdit()->installEventFilter(this);
    connect(ComboBox1->lineEdit(), &QLineEdit::textEdited, this, [this] {
        if (!m_syncing)
            ComboBox1Change();
    });
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this] {
        if (!m_syncing)
            ListBox1Click();
    });
    // A click on the row that is already current emits no currentRowChanged, so clicked also
    // starts the edit.
    connect(ListBox1, &QAbstractItemView::clicked, this, [this] {
        if (!m_syncing)
            ListBox1Click();
    });
    return tab;
}

QWidget* TSamplerForm::buildChoicesTab()
{
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("TabSheet3"));
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* header
        = hint(QStringLiteral("Enter the responce choices and mark the correct choice(s)."));
    header->setContentsMargins(12, 8, 12, 4);
    layout->addWidget(header);

    ScrollBox2 = new QScrollArea;
    ScrollBox2->setObjectName(QStringLiteral("ScrollBox2"));
    ScrollBox2->setFrameShape(QFrame::NoFrame);
    ScrollBox2->setWidgetResizable(true);
    auto* rows = new QWidget;
    rows->setObjectName(QStringLiteral("ChoiceRows"));
    // The rows are at least 104 pixels wide and 212 + 21 + 8 = 241 pixels high: the last edit's
    // bottom plus an 8-pixel margin. Below that size the area scrolls.
    rows->setMinimumSize(EditLeft + 60, ChoiceTops[5] + 21 + 8);
    for (int i = 0; i < 6; ++i) {
        // Rows are lettered a to f.
        const QString letter = QString(QChar(u'a' + i));
        auto* box = new DbCheckBox(letter + QLatin1Char('.'), rows);
        box->setObjectName(QStringLiteral("DBCheckBox%1").arg(i + 1));
        box->setFont(controlFont());
        box->setTable(userSet());
        // Check box i is bound to field A1 to A6 and edit i to Q1 to Q6. The edits' object names
        // run from DBEdit2 to DBEdit7.
        box->setFieldName(QStringLiteral("A%1").arg(i + 1));
        box->setAccessibleName(QStringLiteral("Choice %1 is correct").arg(letter));
        // Each check box sits 2 pixels below its edit's top. Row 0 is at y 34, 30 pixels wide and
        // 17 high.
        box->setGeometry(CheckBoxLeft, ChoiceTops[i] + 2, EditLeft - CheckBoxLeft - 2, 17);
        auto* edit = new DbEdit(rows);
        edit->setObjectName(QStringLiteral("DBEdit%1").arg(i + 2));
        edit->setFont(controlFont());
        edit->setTable(userSet());
        edit->setFieldName(QStringLiteral("Q%1").arg(i + 1));
        edit->setAccessibleName(QStringLiteral("Choice %1").arg(letter));
        edit->setGeometry(EditLeft, ChoiceTops[i], 300, 21);
        DBCheckBoxes[size_t(i)] = box;
        DBEdits[size_t(i)] = edit;
    }
    // Tab order row by row: the flag, then its text.
    for (int i = 0; i < 6; ++i) {
        QWidget::setTabOrder(DBCheckBoxes[size_t(i)], DBEdits[size_t(i)]);
        if (i < 5)
            QWidget::setTabOrder(DBEdits[size_t(i)], DBCheckBoxes[size_t(i + 1)]);
    }
    ScrollBox2->setWidget(rows);
    // The scroll area's Resize events also widen the answer edits.
    ScrollBox2->installEventFilter(this);
    layout->addWidget(ScrollBox2, 1);
    return tab;
}

QWidget* TSamplerForm::buildExplanationTab()
{
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("TabSheet4"));
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(20, 20, 20, 20);
    auto* label = hint(QStringLiteral("Enter the explanation text."));
    layout->addWidget(label);
    DBMemo2 = new DbMemo;
    DBMemo2->setObjectName(QStringLiteral("DBMemo2"));
    DBMemo2->setFont(controlFont());
    DBMemo2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DBMemo2->setTable(userSet());
    DBMemo2->setFieldName(QStringLiteral("Q_EXPL"));
    DBMemo2->setAccessibleName(QStringLiteral("Explanation"));
    label->setBuddy(DBMemo2);
    layout->addWidget(DBMemo2, 1);
    return tab;
}

QWidget* TSamplerForm::buildButtonStrip()
{
    auto* strip = new QWidget;
    strip->setObjectName(QStringLiteral("ButtonStrip"));
    strip->setFixedHeight(36);
    auto* layout = new QHBoxLayout(strip);
    layout->setContentsMargins(4, 3, 6, 4);
    DBNavigator1 = new DbNavigator;
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    // The navigator moves through the same table that the editors and the tree follow.
    DBNavigator1->setTable(userSet());
    layout->addWidget(DBNavigator1);
    layout->addStretch(1);

    BitBtn1 = new QPushButton(twoState(tickPicture(16)), QStringLiteral("Save"));
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(twoState(crossPicture(16, clRed)), QStringLiteral("Cancel"));
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    for (QPushButton* b : { BitBtn1, BitBtn2 }) {
        b->setFixedSize(85, 29);
        b->setFont(controlFont());
        // Both buttons start disabled; TDM enables them when the table enters Edit or Insert.
        b->setEnabled(false);
        layout->addWidget(b);
    }
    // Enter presses Save and Escape presses Cancel (see keyPressEvent); neither closes the window.
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QAbstractButton::clicked, this, &TSamplerForm::BitBtn1Click);
    connect(BitBtn2, &QAbstractButton::clicked, this, &TSamplerForm::BitBtn2Click);
    return strip;
}

void TSamplerForm::buildStatusBar()
{
    StatusBar1 = statusBar();
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(true);
    // TDM writes into these panels by index: 0 the item ID, 1 the count, 2 the state, 3 Saved or
    // Modified.
    for (int i = 0; i < 4; ++i) {
        auto* panel = new QLabel;
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setFixedWidth(StatusWidths[i]);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        StatusBar1->addWidget(panel);
        StatusPanels[size_t(i)] = panel;
    }
}

void TSamplerForm::FormCreate()
{
    // The type box starts on choice 0 before any record is shown.
    ShowType(0);
    connect(userSet(), &Table::stateChanged, this, &TSamplerForm::UserSetStateChanged);
    // A named field means one value changed. Only an empty name, taken here as a change of the
    // whole record, re-syncs the tree, so typing into a field leaves the tree alone.
    connect(userSet(), &Table::dataChanged, this, [this](const QString& field) {
        if (field.isEmpty())
            SyncTree();
    });
}

Table* TSamplerForm::userSet() const
{
    return forms().DM->dtUserSet;
}

bool TSamplerForm::isChanging() const
{
    const Table::State s = userSet()->state();
    return s == Table::Edit || s == Table::Insert;
}

void TSamplerForm::Open()
{
    // If opening the table throws, the exception leaves before the window is shown modally.
    OpenUserSet();
    Modal::showModal(this);
}

void TSamplerForm::OpenUserSet()
{
    // The main window stays hidden while the sampler works. It is shown again if the table cannot
    // be opened, or when the sampler closes.
    forms().MainForm->hide();
    // Filling the list under m_syncing keeps currentRowChanged from calling ListBox1Click and
    // starting an edit.
    m_syncing = true;
    ListBox1->clear();
    for (int s = 1; s <= SectionNames::Count; ++s) {
        auto* row = new QListWidgetItem(SectionNames::name(s), ListBox1);
        // A width of 0 leaves the width to the list; only the 16-pixel row height is fixed.
        row->setSizeHint(QSize(0, 16));
    }
    m_syncing = false;
    // Edit and Delete come back disabled from the data module when the set is empty.
    EnableActions(true);
    try {
        userSet()->open();
    } catch (...) {
        forms().MainForm->show();
        throw;
    }
    // Once the table is open, the tree is loaded from its keys and put on its current record, and
    // the first tab is shown.
    RefreshTree();
    PageControl1->setCurrentIndex(0);
}

void TSamplerForm::EnableActions(bool enable)
{
    AddAct->setEnabled(enable);
    EditAct->setEnabled(enable);
    DelAct->setEnabled(enable);
    fcDBTreeView1->setEnabled(enable);
    DBNavigator1->setEnabled(enable);
}

void TSamplerForm::ShowSection(int row)
{
    m_syncing = true;
    // A row outside the list, such as -1 for no stored section, clears both the selection and the
    // current row. SelectedSection then gives -1, and Save asks for a section.
    if (row >= 0 && row < ListBox1->count()) {
        ListBox1->setCurrentRow(row);
    } else {
        ListBox1->clearSelection();
        ListBox1->setCurrentRow(-1);
    }
    m_syncing = false;
}

void TSamplerForm::ShowType(int choice)
{
    m_syncing = true;
    ComboBox1->setCurrentIndex(choice);
    m_syncing = false;
}

int TSamplerForm::SelectedSection() const
{
    const QList<QListWidgetItem*> selected = ListBox1->selectedItems();
    // The selection decides, not the current row: a current row that is not selected counts as no
    // section.
    return selected.isEmpty() ? -1 : ListBox1->row(selected.first());
}

// MatchFixedString compares without case, so a typed "single responce" still gives 0, while any
// other text gives -1 and Save leaves Q_TYPE as stored.
int TSamplerForm::TypeChoice() const
{
    // The text decides: a typed text that names neither choice selects none.
    return ComboBox1->findText(ComboBox1->currentText(), Qt::MatchFixedString);
}

void TSamplerForm::RefreshTree()
{
    // A closed table empties the tree.
    if (userSet()->isOpen())
        m_treeModel->setKeys(userSet()->keys());
    else
        m_treeModel->clear();
    // The model reset drops the view's current index, so the tree is put back on the table's
    // record afterwards.
    SyncTree();
}

void TSamplerForm::SyncTree()
{
    const Table* t = userSet();
    // Only a browsing table is mapped to a row. In Edit, Insert or when closed the row is -1; a
    // record being inserted is not among the keys yet.
    const int row = t->isOpen() && t->state() == Table::Browse
        ? m_treeModel->rowOf(t->asInteger(QStringLiteral("Q_ID")))
        : -1;
    // The flag keeps setCurrentIndex from reaching TreeCurrentChanged and calling findKey on the
    // table.
    m_syncing = true;
    QItemSelectionModel* sel = fcDBTreeView1->selectionModel();
    if (row >= 0) {
        const QModelIndex index = m_treeModel->index(row);
        sel->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        // Scrolls so the current item is visible even in a long set.
        fcDBTreeView1->scrollTo(index);
    } else if (t->state() != Table::Edit) {
        // The current node stays where it was: a tree without one would take the first node as
        // current when it gets the focus, and so move the table.
        sel->clearSelection();
    }
    m_syncing = false;
}

void TSamplerForm::TreeCurrentChanged()
{
    // Ignores the changes SyncTree makes itself.
    if (m_syncing)
        return;
    const QModelIndex index = fcDBTreeView1->currentIndex();
    // A cleared current index or a closed table leaves nothing to move to.
    if (!index.isValid() || !userSet()->isOpen())
        return;
    if (userSet()->state() == Table::Insert) {
        // A new item leaves only by Save or Cancel.
        SyncTree();
        return;
    }
    try {
        // Moving away saves the changes typed into the item, or drops an edit without any.
        userSet()->findKey(m_treeModel->keyAt(index.row()));
    } catch (...) {
        // When the move fails, the tree is put back on the table's current record before the
        // exception goes on.
        SyncTree();
        throw;
    }
}

void TSamplerForm::UserSetStateChanged()
{
    // A new item is stored only by Save, which makes sure it has a section: an addition started
    // by typing into an empty set locks the other commands like Add does.
    if (userSet()->state() == Table::Insert)
        EnableActions(false);
}

void TSamplerForm::AddActExecute()
{
    // Shows the question tab and focuses its memo, then locks the item actions before append puts
    // the table into Insert. TDM then enables Save and Cancel.
    PageControl1->setCurrentWidget(TabSheet1);
    DBMemo1->setFocus(Qt::OtherFocusReason);
    EnableActions(false);
    userSet()->append();
}

void TSamplerForm::EditActExecute()
{
    EnableActions(false);
    // Edit locks the item actions. ComboBox1Change and ListBox1Click start an edit without locking
    // them.
    userSet()->edit();
}

void TSamplerForm::ComboBox1Change()
{
    // While the table is already in Edit or Insert, the change simply stays part of the pending
    // record.
    if (userSet()->state() == Table::Browse)
        userSet()->edit();
}

void TSamplerForm::ListBox1Click()
{
    if (userSet()->state() == Table::Browse)
        userSet()->edit();
}

void TSamplerForm::BitBtn1Click()
{
    Table* t = userSet();
    // Enter with nothing pending does nothing here.
    if (!isChanging())
        return;
    const int section = SelectedSection();
    // Without a section, the table stays in Edit or Insert and the Type, Section tab is shown so
    // one can be chosen.
    if (section < 0) {
        MessageBoxes::current().ask(QStringLiteral("Please select a section for this item."),
            MessageBoxes::Information, MessageBoxes::Ok);
        PageControl1->setCurrentWidget(TabSheet2);
        return;
    }
    const int choice = TypeChoice();
    // A type choice of -1 leaves Q_TYPE as it is stored.
    if (choice == 0)
        t->setValue(QStringLiteral("Q_TYPE"), false);
    else if (choice == 1)
        t->setValue(QStringLiteral("Q_TYPE"), true);
    // List row 0 to 5 is stored as section 1 to 6; row 2, for example, stores 3.
    t->setValue(QStringLiteral("Q_SECT"), qint64(section + 1));
    // Read before post, which ends Insert.
    const bool added = t->state() == Table::Insert;
    t->post();
    // Only an addition changes the key list. An edit keeps the same keys, and the tree follows it
    // through dataChanged.
    if (added)
        RefreshTree();
    // Set after post, so "Saved" is the text left in panel 3; the Browse view leaves panel 3
    // unset.
    StatusPanels[3]->setText(SamplerTexts::saved());
    EnableActions(true);
}

void TSamplerForm::BitBtn2Click()
{
    EnableActions(true);
    userSet()->cancel();
    // After Cancel, panel 3 shows neither Saved nor Modified.
    StatusPanels[3]->clear();
}

void TSamplerForm::DelActExecute()
{
    const int answer
        = MessageBoxes::current().ask(QStringLiteral("Are you sure to delete this item?"),
            MessageBoxes::Confirmation, MessageBoxes::Ok | MessageBoxes::Cancel);
    // Any answer but Ok, including closing the box, keeps the item.
    if (answer != MessageBoxes::Ok)
        return;
    userSet()->remove();
    // The deleted key must leave the tree, and the tree moves to the table's new current record.
    RefreshTree();
}

void TSamplerForm::leavePendingChange()
{
    // With nothing pending there is nothing to undo. Otherwise the item actions are unlocked and
    // panel 3 cleared before the table is closed.
    if (!isChanging())
        return;
    EnableActions(true);
    StatusPanels[3]->clear();
}

void TSamplerForm::Emptyquestionset1Click()
{
    const int answer = MessageBoxes::current().ask(
        QStringLiteral("This action will erase all items in this question set!\rAre you sure?"),
        MessageBoxes::Warning, MessageBoxes::Ok | MessageBoxes::Cancel);
    if (answer != MessageBoxes::Ok)
        return;
    Table* t = userSet();
    // Must run while the table is still open, because isChanging reads its state.
    leavePendingChange();
    t->close();
    // The tree is emptied while the table is closed, so it shows no keys of a closed table.
    m_treeModel->clear();
    t->setExclusive(true); // kept for later openings
    t->open();
    t->emptyTable();
    // Reloads the tree from the now empty table.
    RefreshTree();
}

void TSamplerForm::ImportQuestions1Click()
{
    // The section shown is the default for items whose file names none.
    const int section = SelectedSection() + 1;
    if (TImportForm::ImportQuestions(this, userSet(), section >= 1 ? section : 1))
        RefreshTree();
}

void TSamplerForm::ExportQuestionSet1Click()
{
    TImportForm::ExportQuestionSet(this, userSet());
}

void TSamplerForm::TabSheet2Enter()
{
    ListBox1->setFocus(Qt::OtherFocusReason);
}

void TSamplerForm::PageControl1Resize()
{
    // The answer edits end 10 pixels short of the right edge of the answers area.
    for (DbEdit* edit : DBEdits)
        edit->resize(ScrollBox2->width() - edit->x() - 10, edit->height());
}

void TSamplerForm::About1Click()
{
    forms().AboutForm->exec();
}

void TSamplerForm::Exit1Click()
{
    close();
}

bool TSamplerForm::FormCloseQuery()
{
    // Only Ok lets the window close; Cancel or dismissing the box keeps it open.
    return MessageBoxes::current().ask(QStringLiteral("Are you sure to exit?"),
               MessageBoxes::Confirmation, MessageBoxes::Ok | MessageBoxes::Cancel)
        == MessageBoxes::Ok;
}

void TSamplerForm::FormClose()
{
    leavePendingChange();
    forms().MainForm->show();
    userSet()->close();
    m_treeModel->clear();
}

void TSamplerForm::closeEvent(QCloseEvent* event)
{
    if (!FormCloseQuery()) {
        // An ignored close event keeps the window open, and nothing else happens.
        event->ignore();
        return;
    }
    event->accept();
    // FormClose runs only once the close is accepted.
    FormClose();
}

void TSamplerForm::keyPressEvent(QKeyEvent* event)
{
    // Keys that the focused control left alone: Enter presses Save, Escape presses Cancel.
    if (event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A disabled or hidden button lets the key go on to QMainWindow.
        if (BitBtn1->isEnabled() && BitBtn1->isVisible()) {
            BitBtn1->click();
            return;
        }
        break;
    case Qt::Key_Escape:
        if (BitBtn2->isEnabled() && BitBtn2->isVisible()) {
            BitBtn2->click();
            return;
        }
        break;
    default:
        break;
    }
    QMainWindow::keyPressEvent(event);
}

bool TSamplerForm::eventFilter(QObject* watched, QEvent* event)
{
    // The type control keeps Enter and Escape to itself; with its list closed they press Save
    // and Cancel as elsewhere in the window.
    if (event->type() == QEvent::KeyPress && watched == ComboBox1->lineEdit()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        QPushButton* button = enter ? BitBtn1 : key == Qt::Key_Escape ? BitBtn2 : nullptr;
        // With the button disabled, the key goes on to the line edit as usual. Returning true
        // stops it there once the button has been pressed.
        if (button && button->isEnabled()) {
            button->click();
            return true;
        }
    }
    // Both watched widgets change the room available to the answer edits, so either one's resize
    // recomputes their widths.
    if (event->type() == QEvent::Resize && (watched == PageControl1 || watched == ScrollBox2))
        PageControl1Resize();
    return QMainWindow::eventFilter(watched, event);
}
