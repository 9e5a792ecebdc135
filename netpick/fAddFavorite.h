#pragma once
// TfrmAddFavorite: Add to Favorites. The user names the favourite (the page's title to begin with) and
// picks a folder of the favourites tree; the favourite is written there as an Internet Shortcut (".url")
// through the ini class, replacing a file of the same name only when the user agrees. ShowAddFavorite runs
// it modally. UI thread only.

#include <QDialog>
#include <QUrl>

#include <string>

class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace zelicon::netpick {

class TFavorite;

// Writes an Internet Shortcut for `address` as `path` (atomically); false with `error` set.
bool writeInternetShortcut(const std::string &path, const QUrl &address, std::string &error);

class TfrmAddFavorite final : public QDialog {
public:
    TfrmAddFavorite(TFavorite &root, const QString &title, const QUrl &address, QWidget *parent = nullptr);

    QLineEdit *edName;
    QTreeWidget *treeFolders;
    QPushButton *btnOK;
    QPushButton *btnCancel;

    // The file written by the last OK; empty before.
    const std::string &writtenFile() const { return m_written; }

    void accept() override;

private:
    void addFolders(QTreeWidgetItem *parent, TFavorite &folder);

    TFavorite &m_root;
    QUrl m_address;
    std::string m_written;
};

// Shows the dialog; true when a favourite was written.
bool ShowAddFavorite(TFavorite &root, const QString &title, const QUrl &address, QWidget *parent = nullptr);

} // namespace zelicon::netpick
