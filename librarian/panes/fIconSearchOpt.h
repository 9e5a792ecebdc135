#pragma once
// TfrmIconSearchOpt: the Search pane of Librarian's main window: the keyword, the colour and size check
// boxes and the "&Search" command. It keeps the last accepted search and calls the main window back when
// one is accepted. The coupling of the boxes and the checks live in IconSearchRules. Owned by the main
// window; user-interface thread.

#include "librarian/model/IconSearchRules.h"

#include <QWidget>

#include <array>
#include <functional>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zelicon::librarian {

class TfrmIconSearchOpt final : public QWidget {
    Q_OBJECT
public:
    explicit TfrmIconSearchOpt(QWidget *parent = nullptr);

    const IconSearch &LastSearch() const { return m_search; }
    void ApplyLanguage();
    void atSearchExecute();

    QLabel *lbKey;
    QLineEdit *editKey;
    QAction *atSearch;
    QPushButton *btnSearch;
    QGroupBox *groupbColor;
    QCheckBox *ckcAll;
    std::array<QCheckBox *, 7> ckcItems{};  // ckcMono, ckc16, ckc256, ckc15b, ckc16b, ckc24b, ckcXP
    QGroupBox *groupbSize;
    QCheckBox *cksAll;
    std::array<QCheckBox *, 9> cksItems{};  // cks16 … cks128, cksOther

signals:
    // A search was accepted (read it from LastSearch()).
    void searchAccepted();

private:
    QGroupBox *makeGroup(const char *name, QCheckBox *&all, const char *allName, QCheckBox **items,
                         const char *const *itemNames, std::size_t count, bool colors);
    CheckGroup readGroup(const QCheckBox *all, QCheckBox *const *items, std::size_t count) const;
    void showGroup(const CheckGroup &group, QCheckBox *all, QCheckBox *const *items);
    void boxClicked(bool colors, int item, bool checked);

    IconSearch m_search;
    bool m_coupling = false;  // the handlers are changing the boxes themselves
};

} // namespace zelicon::librarian
