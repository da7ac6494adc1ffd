// Shared widgets of the permission pages.
#include "permissions/page_kit.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QThread>
#include <QVBoxLayout>

#include "foundation/texts/texts.h"
#include "foundation/ui/msgbox.h"
#include "db/connection.h"

namespace perm::ui {

SceneWords sceneWords(int scene) {
    switch (scene) {
    case 1: return {"班组名称", "班组"};
    case 2: return {"企业名称", "企业"};
    case 3: return {"班级/部门", "班级/部门"};
    case 4:
    case 5: return {"科室名称", "科室"};
    default: return {"楼栋单元", "楼栋"};
    }
}

void fillUnitBox(db::Connection& conn, QComboBox* units) {
    QStringList names;
    CBox_Worker(conn, &names);
    units->clear();
    units->addItems(names);
    captionFirstItem(units);
}

void resetTeamBox(QComboBox* teams) {
    teams->clear();
    teams->addItem(texts::PageCaption("所有班组"));
}

void fillTeamsOfUnit(db::Connection& conn, const QComboBox* units, QComboBox* teams) {
    QStringList names;
    loadTeamsOfUnit(conn, units->currentIndex() > 0 ? units->currentText() : QString(), &names);
    teams->clear();
    teams->addItems(names);
    captionFirstItem(teams);
}

void say(const QString& text) { app::ShowMessageBoxEx(text, texts::CurrentLanguage); }

bool ask(const QString& text) {
    app::ShowMessageBoxEx_Choose(text, texts::CurrentLanguage);
    return app::MessageBoxAnswer.load() == 1;
}

QTreeWidget* makeTree(QWidget* parent) {
    auto* t = new QTreeWidget(parent);
    t->setHeaderHidden(true);
    return t;
}

SearchColumn makeSearchColumn(QWidget* parent) {
    SearchColumn c;
    c.layout = new QVBoxLayout;
    c.box = new QLineEdit(parent);
    c.button = new QPushButton("搜索", parent);
    auto* s = new QHBoxLayout;
    s->addWidget(c.box);
    s->addWidget(c.button);
    c.layout->addLayout(s);
    c.tree = makeTree(parent);
    c.layout->addWidget(c.tree);
    return c;
}

QTableView* makeGrid(QWidget* parent, QStandardItemModel** model) {
    auto* g = new QTableView(parent);
    *model = new QStandardItemModel(g);
    g->setModel(*model);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    return g;
}

void captionFirstItem(QComboBox* box) {
    if (box->count() > 0) box->setItemText(0, texts::PageCaption(box->itemText(0)));
}

void fillTree(QTreeWidget* w, const Tree& t, bool checkable) {
    w->setUpdatesEnabled(false);
    w->clear();
    std::vector<QTreeWidgetItem*> items(t.nodes.size(), nullptr);
    for (size_t i = 0; i < t.nodes.size(); ++i) {
        const TreeNode& n = t.nodes[i];
        QTreeWidgetItem* parent = n.parent >= 0 ? items[size_t(n.parent)] : nullptr;
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(w);
        // The root, the ungrouped node and the note of an empty tree are
        // captions; the node keeps the stored word.
        const bool caption = n.kind == NodeKind::Root || n.kind == NodeKind::Ungrouped || n.kind == NodeKind::None;
        item->setText(0, caption ? texts::PageCaption(n.text) : n.text);
        item->setData(0, kNodeRole, int(i));
        item->setData(0, kDevRole, n.kind == NodeKind::Terminal ? n.devAutoId : 0);
        item->setData(0, kIpRole, n.ip);
        if (checkable) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
            item->setCheckState(0, Qt::Unchecked);
        }
        items[i] = item;
    }
    w->expandAll();
    w->setUpdatesEnabled(true);
}

std::vector<int> checkedTerminals(QTreeWidget* w) {
    std::vector<int> out;
    for (QTreeWidgetItemIterator it(w); *it; ++it)
        if ((*it)->checkState(0) == Qt::Checked && (*it)->data(0, kDevRole).toInt() > 0)
            out.push_back((*it)->data(0, kDevRole).toInt());
    return out;
}

int nodeOf(const QTreeWidgetItem* item) { return item ? item->data(0, kNodeRole).toInt() : -1; }

bool selectFirstContaining(QTreeWidget* w, const QString& text) {
    if (text.isEmpty()) return false;
    for (QTreeWidgetItemIterator it(w); *it; ++it)
        if ((*it)->text(0).contains(text, Qt::CaseSensitive)) {
            w->setCurrentItem(*it);
            return true;
        }
    return false;
}

Pager::Pager(QWidget* parent) : QWidget(parent) {
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(4, 2, 4, 2);
    Label_RecordT1 = new QLabel(texts::RowsText(0), this);
    Label_PageTNum1 = new QLabel(texts::PagesText(0), this);
    RzBBtn_First1 = new QPushButton("首页", this);
    RzBBtn_UP1 = new QPushButton("上一页", this);
    RzCbox_PageTNum1 = new QComboBox(this);
    RzBBtn_Next1 = new QPushButton("下一页", this);
    RzBBtn_Last1 = new QPushButton("尾页", this);
    h->addStretch(1);
    for (QWidget* x : std::initializer_list<QWidget*>{Label_RecordT1, Label_PageTNum1, RzBBtn_First1, RzBBtn_UP1,
                                                      RzCbox_PageTNum1, RzBBtn_Next1, RzBBtn_Last1})
        h->addWidget(x);
    connect(RzBBtn_First1, &QPushButton::clicked, this, [this] { choose(0); });
    connect(RzBBtn_UP1, &QPushButton::clicked, this, [this] { choose(page_ - 1); });
    connect(RzBBtn_Next1, &QPushButton::clicked, this, [this] { choose(page_ + 1); });
    connect(RzBBtn_Last1, &QPushButton::clicked, this, [this] { choose(pages_ - 1); });
    connect(RzCbox_PageTNum1, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!filling_ && pages_ > 0) choose(i);
    });
    setTotal(0, 10);
}

void Pager::setTotal(int total, int size) {
    pages_ = size > 0 && total > 0 ? total / size + (total % size > 0 ? 1 : 0) : 0;
    page_ = 0;
    filling_ = true;
    RzCbox_PageTNum1->clear();
    if (pages_ == 0) RzCbox_PageTNum1->addItem("0");
    for (int i = 1; i <= pages_; ++i) RzCbox_PageTNum1->addItem(QString::number(i));
    RzCbox_PageTNum1->setCurrentIndex(0);
    filling_ = false;
    Label_PageTNum1->setText(texts::PagesText(pages_));
    Label_RecordT1->setText(texts::RowsText(total));
    updateButtons();
}

void Pager::choose(int page) {
    if (pages_ == 0 || page < 0 || page >= pages_) return;
    page_ = page;
    filling_ = true;
    RzCbox_PageTNum1->setCurrentIndex(page);
    filling_ = false;
    updateButtons();
    emit pageChosen(page_);
}

void Pager::updateButtons() {
    RzBBtn_First1->setEnabled(pages_ > 0 && page_ > 0);
    RzBBtn_UP1->setEnabled(pages_ > 0 && page_ > 0);
    RzBBtn_Next1->setEnabled(pages_ > 1 && page_ < pages_ - 1);
    RzBBtn_Last1->setEnabled(pages_ > 1 && page_ < pages_ - 1);
}

void fillLines(QStandardItemModel* m, const std::vector<QueueLine>& lines, int firstNumber,
               const std::vector<std::pair<LineColumn, QString>>& columns) {
    m->clear();
    QStringList titles;
    for (const auto& c : columns) {
        if (c.first == LineColumn::Days) {
            for (const char* day : {"周一", "周二", "周三", "周四", "周五", "周六", "周日"})
                titles << texts::PageCaption(day);
        } else {
            titles << texts::PageCaption(c.second);
        }
    }
    m->setHorizontalHeaderLabels(titles);
    int row = 0;
    for (const QueueLine& l : lines) {
        QList<QStandardItem*> items;
        for (const auto& c : columns) {
            auto text = [&](const QString& s) { items << new QStandardItem(s); };
            switch (c.first) {
            case LineColumn::Check: {
                auto* it = new QStandardItem;
                it->setCheckable(true);
                it->setCheckState(l.marked ? Qt::Checked : Qt::Unchecked);
                it->setData(l.powAutoId, kDevRole);
                items << it;
                break;
            }
            case LineColumn::Number: text(QString::number(firstNumber + row)); break;
            case LineColumn::State: text(l.state); break;
            case LineColumn::PersonCode: text(l.personCode); break;
            case LineColumn::Name: text(l.name); break;
            case LineColumn::DevName: text(l.devName); break;
            case LineColumn::DevIp: text(l.devIp); break;
            case LineColumn::PersonTime: text(l.personTime); break;
            case LineColumn::PowerMode: text(l.powerMode); break;
            case LineColumn::PersonState: text(l.personState); break;
            case LineColumn::PersonNote: text(l.personNote); break;
            case LineColumn::PicState: text(l.picState); break;
            case LineColumn::PicNote: text(l.picNote); break;
            case LineColumn::Start: text(l.start); break;
            case LineColumn::Expire: text(l.expire); break;
            case LineColumn::PassNum: text(l.passNum); break;
            case LineColumn::PassPeriod: text(l.passPeriod); break;
            case LineColumn::Days:
                for (const QString& d : l.days) text(d);
                break;
            case LineColumn::PicTime: text(l.picTime); break;
            }
        }
        items.front()->setData(l.powAutoId, kNodeRole);
        m->appendRow(items);
        ++row;
    }
}

std::shared_ptr<RunSignals> makeRunSignals() {
    return std::shared_ptr<RunSignals>(new RunSignals, [](RunSignals* o) { o->deleteLater(); });
}

void startRun(const char* threadName, std::shared_ptr<RunSignals> signalsObj, std::function<void(RunSignals&)> body) {
    QThread* t = QThread::create([name = std::string(threadName), s = std::move(signalsObj), body = std::move(body)] {
        body(*s);
        db::releaseThreadConnection();
        (void)name;
    });
    t->setObjectName(threadName);
    QObject::connect(t, &QThread::finished, t, &QObject::deleteLater);
    t->start();
}

}  // namespace perm::ui
