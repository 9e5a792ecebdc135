/*
 * Presents a TLibraryTree to a Qt view without keeping rows of its own: each index carries a
 * pointer to its LibraryNode, and node and indexOf translate between the two. The tree's Holder
 * stands for the invalid index, so the nodes directly under it are the top-level rows. Sorting and
 * dropping are handed to the tree, while the model, registered as its listener, turns the tree's
 * notices into the begin and end calls Qt needs. Around a reorder, beginReorder and endReorder
 * work as a pair through two saved lists.
 */
#include "LibraryTreeModel.h"

#include <QMimeData>

namespace zelicon::librarian {

LibraryTreeModel::LibraryTreeModel(TLibraryTree &tree, QObject *parent)
    : QAbstractItemModel(parent), m_tree(tree), m_headers{QStringLiteral("Name"), QStringLiteral("Icons")}
{
    m_tree.setListener(this);
}

// The tree outlives the model, so it must drop the pointer to this listener before the object
// goes.
LibraryTreeModel::~LibraryTreeModel() { m_tree.setListener(nullptr); }

LibraryNode *LibraryTreeModel::node(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<LibraryNode *>(index.internalPointer()) : m_tree.Holder();
}

QModelIndex LibraryTreeModel::indexOf(const LibraryNode *node, int column) const
{
    // The counterpart of node(): Holder has no row, so it becomes the invalid index. That also
    // makes parent() right for top-level nodes, whose Parent() is Holder.
    if (!node || node == m_tree.Holder())
        return {};
    return createIndex(node->Row(), column, const_cast<LibraryNode *>(node));
}

void LibraryTreeModel::setHeaders(const QStringList &headers)
{
    m_headers = headers;
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void LibraryTreeModel::setIcons(const QIcon &folder, const QIcon &library)
{
    m_folderIcon = folder;
    m_libraryIcon = library;
}

QModelIndex LibraryTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    const LibraryNode *owner = node(parent);
    if (row < 0 || column < 0 || column >= columnCount() || row >= owner->ChildCount())
        return {};
    return createIndex(row, column, owner->Child(row));
}

QModelIndex LibraryTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    return indexOf(node(child)->Parent());
}

int LibraryTreeModel::rowCount(const QModelIndex &parent) const
{
    // Qt's convention is that only the first column has children; an index in the Icons column
    // therefore reports none, though it points to the same node.
    if (parent.isValid() && parent.column() != NameColumn)
        return 0;
    return node(parent)->ChildCount();
}

int LibraryTreeModel::columnCount(const QModelIndex &) const { return 2; }

QVariant LibraryTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const LibraryNode *n = node(index);
    if (role == Qt::DisplayRole)
        return QString::fromStdString(index.column() == NameColumn ? n->Caption() : n->IconsText());
    if (role == Qt::DecorationRole && index.column() == NameColumn)
        return n->isLibrary() ? m_libraryIcon : m_folderIcon;
    if (role == Qt::ToolTipRole && n->isLibrary())
        return QString::fromStdString(n->Item()->Path);
    if (role == Qt::TextAlignmentRole && index.column() == IconsColumn)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant LibraryTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The section is checked against the list itself, since setHeaders accepts one of any length;
    // a section without a text gets no value.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers.at(section);
    return {};
}

Qt::ItemFlags LibraryTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return {};
    const LibraryNode *n = node(index);
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The root stays where it is, so it cannot be dragged. Only folders take drops, and the
    // invalid index, which is the empty area of the view, has no flags at all.
    if (!m_tree.isRoot(n))
        result |= Qt::ItemIsDragEnabled;
    if (n->isFolder())
        result |= Qt::ItemIsDropEnabled;
    return result;
}

void LibraryTreeModel::sort(int column, Qt::SortOrder order)
{
    m_tree.Sort(column == IconsColumn ? SortColumn::Icons : SortColumn::Name, order == Qt::DescendingOrder);
}

void LibraryTreeModel::beginReorder()
{
    // The signal comes before the list is read, because views and selection models may create
    // persistent indexes in answer to it. Rows are about to change but node pointers are not, so
    // each index is remembered by its node.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    m_reorderedIndexes = persistentIndexList();
    m_reorderedNodes.clear();
    for (const QModelIndex &index : m_reorderedIndexes)
        m_reorderedNodes.push_back(node(index));
}

void LibraryTreeModel::endReorder()
{
    QModelIndexList moved;
    // Each saved node is looked up at its new row with its old column: an index at row 0, column 1
    // whose node is now third becomes row 2, column 1. Both lists must keep the same order and
    // length, as changePersistentIndexList pairs them by position.
    for (std::size_t i = 0; i < m_reorderedNodes.size(); ++i)
        moved.append(indexOf(m_reorderedNodes[i], m_reorderedIndexes.at(static_cast<qsizetype>(i)).column()));
    changePersistentIndexList(m_reorderedIndexes, moved);
    m_reorderedIndexes.clear();
    m_reorderedNodes.clear();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void LibraryTreeModel::nodeChanged(LibraryNode *node)
{
    emit dataChanged(indexOf(node, NameColumn), indexOf(node, IconsColumn));
}

QStringList LibraryTreeModel::mimeTypes() const { return {QString::fromLatin1(kNodeMimeType)}; }

// A drag carries only which model it came from: the nodes are the selection, which the pane knows.
QMimeData *LibraryTreeModel::mimeData(const QModelIndexList &) const
{
    auto *data = new QMimeData;
    data->setData(kNodeMimeType, QByteArray::number(reinterpret_cast<quintptr>(this)));
    return data;
}

bool LibraryTreeModel::isOwnDrag(const QMimeData *data) const
{
    // Data without this format yields an empty array, which never equals the digits of an address,
    // so foreign drags fail here as well.
    return data && data->data(kNodeMimeType) == QByteArray::number(reinterpret_cast<quintptr>(this));
}

bool LibraryTreeModel::canDropMimeData(const QMimeData *data, Qt::DropAction, int row, int, const QModelIndex &parent) const
{
    // Only onto a node: a drop between rows has no folder under the pointer.
    if (!isOwnDrag(data) || row != -1 || !parent.isValid() || !m_selection)
        return false;
    const std::vector<LibraryNode *> selected = m_selection();
    return !selected.empty() && m_tree.canDrop(selected.front(), node(parent));
}

bool LibraryTreeModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                    const QModelIndex &parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    // The tree moves the nodes itself and the listener calls update the view. The class does not
    // override removeRows, whose base version removes nothing, so a view that clears the source
    // rows after a move drag leaves the nodes alone.
    m_tree.MoveNodes(m_selection(), node(parent.siblingAtColumn(NameColumn)));
    return true;
}

} // namespace zelicon::librarian
