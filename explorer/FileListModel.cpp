/*
 * Keeps the rows of the file pane with their icons and serves them through Qt's table model
 * interface. appendRows looks up a row's icon once and stores it beside the row, so data only
 * reads what is there. Insertions, clearing and sorting are announced to the views by the matching
 * Qt notifications. New rows go to the end as they come; only sortRows puts them in order.
 */
#include "explorer/FileListModel.h"

#include "explorer/FileRules.h"

#include <algorithm>

namespace zelicon::explorer {

TFileListModel::TFileListModel(QObject *parent)
    : QAbstractTableModel(parent),
      m_captions{QStringLiteral("File Name"), QStringLiteral("File Type"), QStringLiteral("Icons")}
{
}

// A valid parent means a cell, and cells of a table have no children.
int TFileListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int TFileListModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 3; }

QVariant TFileListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Entry &entry = m_rows[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case kColumnName: return entry.row.RowName;
        case kColumnType: return entry.row.RowType;
        case kColumnIcons: return entry.row.isFolder() ? QString() : QString::number(entry.row.RowCount);
        default: return {};
        }
    }
    if (role == Qt::DecorationRole && index.column() == kColumnName)
        return entry.icon;
    if (role == Qt::TextAlignmentRole && index.column() == kColumnIcons)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant TFileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // setCaptions takes a list of any length, hence the size check: with two captions, section 2
    // falls through to the base class, which shows the number 3.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_captions.size())
        return m_captions.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void TFileListModel::appendRows(std::vector<TIconFileRow> rows)
{
    // An empty insertion would announce a last row before the first, a range Qt does not accept.
    if (rows.empty())
        return;
    const int first = rowCount();
    // Both ends are inclusive: 3 rows added to 10 are announced as 10 to 12.
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    m_rows.reserve(m_rows.size() + rows.size());
    for (TIconFileRow &row : rows) {
        // The icon has to be looked up before the next step moves the row's strings away.
        QIcon icon = m_icons.icon(row.RowImage, row.RowGenericImage, row.isFolder());
        m_rows.push_back({std::move(row), std::move(icon)});
    }
    endInsertRows();
}

void TFileListModel::clear()
{
    if (m_rows.empty())
        return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void TFileListModel::sortRows(int column, bool descending)
{
    // Equal rows must give false both ways, as the sort algorithms require, so the test is "< 0"
    // and not "<= 0".
    const auto before = [column, descending](const Entry &a, const Entry &b) {
        return compareFileRows(a.row, b.row, column, descending) < 0;
    };
    if (std::is_sorted(m_rows.begin(), m_rows.end(), before))
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Taken after layoutAboutToBeChanged, because views may create persistent indexes in answer to
    // that signal, and those need moving too.
    const QModelIndexList oldIndexes = persistentIndexList();
    std::vector<int> order(m_rows.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    // Sorts row numbers instead of the rows, so that the old position of each row is still known
    // when the indexes are moved.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return before(m_rows[a], m_rows[b]); });
    // The inverse of `order`: with order {2, 0, 1}, old row 2 comes first and newPlace is {1, 2,
    // 0}, so an index on old row 0 moves to row 1.
    std::vector<int> newPlace(order.size());
    std::vector<Entry> sorted;
    sorted.reserve(m_rows.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        newPlace[static_cast<std::size_t>(order[i])] = static_cast<int>(i);
        // This empties the entries of m_rows, so `before` must not be used on them from here on.
        sorted.push_back(std::move(m_rows[static_cast<std::size_t>(order[i])]));
    }
    m_rows = std::move(sorted);
    QModelIndexList newIndexes;
    for (const QModelIndex &old : oldIndexes)
        newIndexes.append(index(newPlace[static_cast<std::size_t>(old.row())], old.column()));
    changePersistentIndexList(oldIndexes, newIndexes);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TFileListModel::setCaptions(const QStringList &captions)
{
    m_captions = captions;
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

} // namespace zelicon::explorer
