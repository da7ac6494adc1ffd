// The person grid's model and the thumbnail cache of its photo column.
#include "persons/person_model.h"

#include <QColor>
#include <QFileInfo>
#include <QImageReader>

#include "db/connection.h"
#include "persons/photo.h"

namespace persons {

QPixmap ThumbnailCache::get(const QString& file) {
    const QFileInfo fi(file);
    if (!fi.exists()) return {};
    auto it = entries_.find(file);
    if (it != entries_.end() && it->modified == fi.lastModified() && it->size == fi.size()) {
        it->used = ++tick_;
        return it->pixmap;
    }
    QImageReader r(file);
    r.setDecideFormatFromContent(true);
    const QSize full = r.size();
    if (full.isValid()) r.setScaledSize(full.scaled(size_, Qt::KeepAspectRatio));
    const QImage img = r.read();
    ++decodes_;
    if (entries_.size() >= capacity_) {
        auto oldest = entries_.begin();
        for (auto e = entries_.begin(); e != entries_.end(); ++e)
            if (e->used < oldest->used) oldest = e;
        entries_.erase(oldest);
    }
    Entry e;
    e.modified = fi.lastModified();
    e.size = fi.size();
    e.pixmap = img.isNull() ? QPixmap() : QPixmap::fromImage(img);
    e.used = ++tick_;
    entries_.insert(file, e);
    return e.pixmap;
}

const std::vector<PersonModel::Column>& PersonModel::columns() {
    static const std::vector<Column> c = {
        {"Per_Check", "1", true, 40},          {"RecNo", "序号", true, 40},
        {"Per_PathPic11", "照片", true, 40},   {"Per_PersonCode", "人员编号", true, 125},
        {"Per_Name", "人员姓名", true, 130},   {"Per_ID", "身份证号码", true, 150},
        {"Per_IdNum", "卡片编号", true, 130},  {"Per_Address1", "岗位名称", true, 130},
        {"Per_Address2", "职位名称", true, 130}, {"Per_InOutMode", "通行模式", true, 120},
        {"Per_PowerMode", "权限模板", false, 80}, {"Per_IsJudge", "有效期判断", false, 90},
        {"Per_JudgeDatetime", "有效期", false, 100}, {"Per_Gender", "人员姓别", false, 80},
        {"Per_Birthday", "生日", false, 80},   {"Per_Phone", "电话", false, 100},
        {"Per_Ethnic", "民族", false, 80},     {"Per_Address", "籍贯", false, 100},
        {"Per_Address3", "联系地址", false, 120}, {"Per_PathPic1", "图片路径", false, 120},
        {"Per_Note", "备注", false, 120},
    };
    return c;
}

int PersonModel::columnOf(const QString& field) {
    const auto& c = columns();
    for (size_t i = 0; i < c.size(); ++i)
        if (field == c[i].field) return int(i);
    return -1;
}

PersonModel::PersonModel(QObject* parent) : QAbstractTableModel(parent) {
    for (const Column& c : columns()) titles_ << QString::fromUtf8(c.title);
}

void PersonModel::load(db::Query& q, int firstRecNo) {
    beginResetModel();
    rows_.clear();
    firstRecNo_ = firstRecNo;
    if (q.isActive()) {
        for (q.first(); !q.eof(); q.next()) {
            QList<QVariant> row;
            for (const auto& col : columns()) row << q.field(col.field);
            row << q.field("Per_AutoId") << q.field("Per_PersonId");
            rows_.push_back(row);
        }
    }
    endResetModel();
}

void PersonModel::clear() {
    beginResetModel();
    rows_.clear();
    endResetModel();
}

void PersonModel::setTitle(int column, const QString& title) {
    if (column < 0 || column >= titles_.size()) return;
    titles_[column] = title;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

int PersonModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }
int PersonModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(columns().size()); }

QString PersonModel::field(int row, const QString& name) const {
    if (row < 0 || row >= int(rows_.size())) return {};
    if (name == "Per_AutoId") return rows_[size_t(row)].value(int(columns().size())).toString();
    if (name == "Per_PersonId") return rows_[size_t(row)].value(int(columns().size()) + 1).toString();
    const int c = columnOf(name);
    if (c < 0) return {};
    const QVariant v = rows_[size_t(row)].value(c);
    if (v.metaType().id() == QMetaType::QDateTime) return v.toDateTime().toString("yyyy-MM-dd HH:mm:ss");
    return v.toString();
}

int PersonModel::autoId(int row) const { return field(row, "Per_AutoId").toInt(); }

bool PersonModel::checked(int row) const {
    if (row < 0 || row >= int(rows_.size())) return false;
    return rows_[size_t(row)].value(0).toInt() != 0;
}

void PersonModel::setChecked(int row, bool on) {
    if (row < 0 || row >= int(rows_.size())) return;
    rows_[size_t(row)][0] = on ? 1 : 0;
    emit dataChanged(index(row, 0), index(row, 0));
}

QVariant PersonModel::data(const QModelIndex& idx, int role) const {
    if (!idx.isValid() || idx.row() >= int(rows_.size())) return {};
    const int r = idx.row(), c = idx.column();
    if (role == Qt::BackgroundRole) {
        // Odd and even record numbers (BGR colours 16448250 and 16252927).
        return (firstRecNo_ + r) % 2 ? QColor(0xFA, 0xFA, 0xFA) : QColor(0xFF, 0xFF, 0xF7);
    }
    if (c == 0) {
        if (role == Qt::CheckStateRole) return checked(r) ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    if (c == 1) {
        if (role == Qt::DisplayRole) return firstRecNo_ + r;
        if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
        return {};
    }
    if (c == 2) {
        if (role != Qt::DecorationRole) return {};
        const QString rel = field(r, "Per_PathPic1");
        if (rel.isEmpty()) return {};
        QString p = rel;
        p.replace('\\', '/');
        const QPixmap px = thumbs_.get(QFileInfo(p).isAbsolute() ? p : programFolder_ + p);
        return px.isNull() ? QVariant() : QVariant(px);
    }
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return field(r, columns()[size_t(c)].field);
    return {};
}

QVariant PersonModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || section < 0 || section >= titles_.size()) return QAbstractTableModel::headerData(section, o, role);
    if (role == Qt::DisplayRole) return section == 0 ? QString() : titles_[section];
    if (role == Qt::UserRole) return QString::fromUtf8(columns()[size_t(section)].field);
    return {};
}

}  // namespace persons
