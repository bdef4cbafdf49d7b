#pragma once

#include <QMainWindow>
#include <array>

class DbCheckBox;
class DbEdit;
class DbMemo;
class DbNavigator;
class ItemTreeModel;
class OutlinedLabel;
class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QScrollArea;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QToolBar;
class QTreeView;
class Table;

// The test sampler: the editor of the user question set. The window shows the current item of
// the data module's user set; the data module keeps the header, the status bar and the enabled
// states in line with the table.
class TSamplerForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TSamplerForm(QWidget* parent = nullptr);

    // Opening from the main window: hides it, lists the sections, opens the user set on its first
    // item, shows the first page, and shows the sampler modally.
    void Open();
    // Steps of the opening short of showing the window: lists the sections, opens the user set
    // and shows the first page. When the set cannot be opened the main window comes back and the
    // error goes on to the error box.
    void OpenUserSet();

    // Enables or disables the item actions, the item tree and the navigator.
    void EnableActions(bool enable);

    // Set by the data module while browsing; a change made here is not the user's.
    void ShowSection(int row);
    void ShowType(int choice);
    // The section row the user has chosen (-1 for none) and the type choice the type control
    // shows (0, 1, or -1 when its text is neither).
    int SelectedSection() const;
    int TypeChoice() const;

    // The items in the tree, as the user set held them when it was last read.
    ItemTreeModel* TreeModel() const { return m_treeModel; }

    QMenu* File1;
    QAction* Exit1;
    QMenu* Items1;
    QAction* AddAct;
    QAction* EditAct;
    QAction* DelAct;
    QAction* Emptyquestionset1;
    QAction* ImportQuestions1;
    QAction* ExportQuestionSet1;
    QMenu* Help1;
    QAction* About1;
    QToolBar* ToolBar1;
    QTreeView* fcDBTreeView1;
    QMenu* PopupMenu1;
    QSplitter* Splitter1;
    QFrame* Panel2;
    OutlinedLabel* fcLabel4;
    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    QWidget* TabSheet3;
    QWidget* TabSheet4;
    DbMemo* DBMemo1; // Q_TEXT
    QComboBox* ComboBox1;
    QListWidget* ListBox1;
    QScrollArea* ScrollBox2;
    std::array<DbCheckBox*, 6> DBCheckBoxes; // DBCheckBox1 .. DBCheckBox6: A1 .. A6
    std::array<DbEdit*, 6> DBEdits; // DBEdit2 .. DBEdit7: Q1 .. Q6
    DbMemo* DBMemo2; // Q_EXPL
    DbNavigator* DBNavigator1;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QStatusBar* StatusBar1;
    std::array<QLabel*, 4> StatusPanels;

public Q_SLOTS:
    void BitBtn1Click();
    void BitBtn2Click();
    void AddActExecute();
    void EditActExecute();
    void DelActExecute();
    void Emptyquestionset1Click();
    void ImportQuestions1Click();
    void ExportQuestionSet1Click();
    void ComboBox1Change();
    void ListBox1Click();
    void TabSheet2Enter();
    void PageControl1Resize();
    void About1Click();
    void Exit1Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    bool FormCloseQuery();
    void FormClose();

    void buildActions();
    void buildMenus();
    void buildToolBar();
    void buildTree();
    QWidget* buildEditingArea();
    QWidget* buildQuestionTab();
    QWidget* buildTypeSectionTab();
    QWidget* buildChoicesTab();
    QWidget* buildExplanationTab();
    QWidget* buildButtonStrip();
    void buildStatusBar();

    Table* userSet() const;
    bool isChanging() const; // the user set is adding or editing
    // Back from a pending change as Cancel does, before the set is closed.
    void leavePendingChange();
    // Reads the items of the user set into the tree, and marks the current one.
    void RefreshTree();
    void SyncTree();
    void TreeCurrentChanged();
    void UserSetStateChanged();

    ItemTreeModel* m_treeModel;
    bool m_syncing = false; // the window itself is setting a control
};
