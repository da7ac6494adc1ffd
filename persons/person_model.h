// The person grid's model: the rows of one page read from a query, the
// check column (Per_Check), the record number and the photo column. Photos
// come from a thumbnail cache that decodes each file once (scaled at decode
// time) and again only when the file changes; painting never decodes.
// UI thread only.
#pragma once

#include <QAbstractTableModel>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QSize>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace db {
class Query;
}

namespace persons {

class ThumbnailCache {
public:
    explicit ThumbnailCache(QSize size = {40, 40}, int capacity = 500) : size_(size), capacity_(capacity) {}
    // The thumbnail of the file (a null pixmap when it cannot be read).
    QPixmap get(const QString& file);
    int decodes() const { return decodes_; }
    void clear() { entries_.clear(); }

private:
    struct Entry {
        QDateTime modified;
        qint64 size = -1;
        QPixmap pixmap;
        quint64 used = 0;
    };
    QSize size_;
    int capacity_;
    QHash<QString, Entry> entries_;
    quint64 tick_ = 0;
    int decodes_ = 0;
};

class PersonModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Grid columns in order: field name, Simplified Chinese title, shown, width.
    struct Column {
        const char* field;
        const char* title;
        bool visible;
        int width;
    };
    static const std::vector<Column>& columns();
    static int columnOf(const QString& field);

    explicit PersonModel(QObject* parent = nullptr);

    // Replaces the rows by those of the query (from its first row); record
    // numbers start at firstRecNo.
    void load(db::Query& q, int firstRecNo);
    void clear();
    void setProgramFolder(const QString& folder) { programFolder_ = folder; }
    void setTitle(int column, const QString& title);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

    // Field of a row by name ("" for an unknown field or row).
    QString field(int row, const QString& name) const;
    int autoId(int row) const;
    bool checked(int row) const;
    // Changes the shown mark only (the page stores it).
    void setChecked(int row, bool on);

    ThumbnailCache& thumbnails() { return thumbs_; }

private:
    std::vector<QList<QVariant>> rows_;
    QStringList titles_;
    int firstRecNo_ = 1;
    QString programFolder_;
    mutable ThumbnailCache thumbs_;
};

}  // namespace persons
