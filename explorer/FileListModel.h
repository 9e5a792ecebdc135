#pragma once
// TFileListModel: the rows of the file pane as one table model, shown by the report view and the icon views
// alike. Columns "File Name", "File Type" and "Icons"; a folder row shows an empty count. Pictures come from
// the file icon cache when rows arrive. User-interface thread only.

#include "explorer/IconFileScan.h"
#include "platform/FileTypes.h"

#include <QAbstractTableModel>
#include <QIcon>

#include <vector>

namespace zelicon::explorer {

class TFileListModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TFileListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const TIconFileRow &row(int index) const { return m_rows.at(static_cast<std::size_t>(index)).row; }
    // Appends the rows in one insertion.
    void appendRows(std::vector<TIconFileRow> rows);
    void clear();
    // Orders the rows by compareFileRows; stable, and when the rows are already in order nothing moves.
    void sortRows(int column, bool descending);
    // The three column captions (translated by the caller).
    void setCaptions(const QStringList &captions);

private:
    struct Entry {
        TIconFileRow row;
        QIcon icon;
    };
    std::vector<Entry> m_rows;
    QStringList m_captions;
    FileIconCache m_icons;
};

} // namespace zelicon::explorer
