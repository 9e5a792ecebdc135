#pragma once
// The item model of the Libraries pane's tree view over a TLibraryTree: columns "Name" and "Icons", the
// tree's changes passed on as the view expects them, and the drags inside the view (a drop is accepted
// where the tree's rule allows it, and the tree moves the nodes). The model borrows the tree, which must
// outlive it; the selection comes from the pane through `setSelectionSource`. UI thread.

#include "librarian/model/LibraryTree.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QStringList>

#include <functional>

namespace zelicon::librarian {

class LibraryTreeModel final : public QAbstractItemModel, private LibraryTreeListener {
    Q_OBJECT
public:
    enum Column { NameColumn = 0, IconsColumn = 1 };
    static constexpr const char *kNodeMimeType = "application/x-zelicon-library-nodes";

    explicit LibraryTreeModel(TLibraryTree &tree, QObject *parent = nullptr);
    ~LibraryTreeModel() override;

    TLibraryTree &tree() const { return m_tree; }
    LibraryNode *node(const QModelIndex &index) const;
    QModelIndex indexOf(const LibraryNode *node, int column = NameColumn) const;

    void setHeaders(const QStringList &headers);
    void setIcons(const QIcon &folder, const QIcon &library);
    // The selected nodes, the first selected node first.
    void setSelectionSource(std::function<std::vector<LibraryNode *>()> source) { m_selection = std::move(source); }

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void sort(int column, Qt::SortOrder order) override;

    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column, const QModelIndex &parent) override;

private:
    void beginReset() override { beginResetModel(); }
    void endReset() override { endResetModel(); }
    void beginInsert(LibraryNode *parent, int row) override { beginInsertRows(indexOf(parent), row, row); }
    void endInsert() override { endInsertRows(); }
    void beginRemove(LibraryNode *parent, int row) override { beginRemoveRows(indexOf(parent), row, row); }
    void endRemove() override { endRemoveRows(); }
    void beginMove(LibraryNode *from, int row, LibraryNode *to, int toRow) override
    {
        beginMoveRows(indexOf(from), row, row, indexOf(to), toRow);
    }
    void endMove() override { endMoveRows(); }
    void beginReorder() override;
    void endReorder() override;
    void nodeChanged(LibraryNode *node) override;

    bool isOwnDrag(const QMimeData *data) const;

    TLibraryTree &m_tree;
    QStringList m_headers;
    QIcon m_folderIcon;
    QIcon m_libraryIcon;
    std::function<std::vector<LibraryNode *>()> m_selection;
    QModelIndexList m_reorderedIndexes;
    std::vector<LibraryNode *> m_reorderedNodes;
};

} // namespace zelicon::librarian
