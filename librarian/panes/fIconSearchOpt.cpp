/*
 * Builds the search pane and turns its keyword and check boxes into an accepted search. The colour
 * and size groups share the same helpers: a click reads the group's boxes into a CheckGroup, lets
 * it apply the coupling rule and writes the result back, while m_coupling stops those writes from
 * being taken for new clicks. The button and the Enter key both go through the atSearch action to
 * atSearchExecute. That checks the input, stores it in m_search and only then emits
 * searchAccepted, so a refused search leaves the last accepted one in place.
 */
#include "librarian/panes/fIconSearchOpt.h"

#include "core/config/uLanguage.h"
#include "core/ui/DialogHook.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelicon::librarian {

namespace {

template <typename W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Entry i here, in kColorTexts and in ckcItems is the same box, so the three must keep one order
// and one length.
constexpr const char *kColorNames[] = {"ckcMono", "ckc16", "ckc256", "ckc15b", "ckc16b", "ckc24b", "ckcXP"};
constexpr const char *kColorTexts[] = {"Mono",         "16 Colors",  "256 Colors", "15Bit Colors",
                                       "16Bit Colors", "True Color", "Windows XP"};
constexpr const char *kSizeNames[] = {"cks16", "cks24", "cks32", "cks48", "cks64",
                                      "cks80", "cks96", "cks128", "cksOther"};

} // namespace

TfrmIconSearchOpt::TfrmIconSearchOpt(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmIconSearchOpt"));
    lbKey = named(new QLabel(this), "lbKey");
    editKey = named(new QLineEdit(this), "editKey");
    atSearch = named(new QAction(this), "atSearch");
    btnSearch = named(new QPushButton(this), "btnSearch");
    connect(btnSearch, &QPushButton::clicked, atSearch, &QAction::trigger);
    connect(atSearch, &QAction::triggered, this, &TfrmIconSearchOpt::atSearchExecute);
    connect(editKey, &QLineEdit::returnPressed, atSearch, &QAction::trigger);
    groupbColor = makeGroup("groupbColor", ckcAll, "ckcAll", ckcItems.data(), kColorNames, ckcItems.size(), true);
    groupbSize = makeGroup("groupbSize", cksAll, "cksAll", cksItems.data(), kSizeNames, cksItems.size(), false);
    // arg fills both places with the one number, so a size of 16 reads "16 X 16". The last box
    // gets its words in ApplyLanguage instead.
    for (std::size_t i = 0; i < std::size(kSearchSizes); ++i)
        cksItems[i]->setText(QStringLiteral("%1 X %1").arg(kSearchSizes[i]));

    auto *key = new QHBoxLayout;
    key->addWidget(lbKey);
    key->addWidget(editKey, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(key);
    layout->addWidget(groupbColor);
    layout->addWidget(groupbSize);
    layout->addWidget(btnSearch);
    layout->addStretch(1);

    ckcAll->setChecked(true);
    // setChecked emits no clicked signal, and the "all" box listens to nothing else, so its effect
    // on the other boxes has to be applied by hand here.
    boxClicked(true, -1, true);
    cksAll->setChecked(true);
    boxClicked(false, -1, true);
    // Gives LastSearch() masks that match the boxes on screen before any search has been accepted.
    m_search.colorMask = colorMaskOf(readGroup(ckcAll, ckcItems.data(), ckcItems.size()));
    m_search.sizeMask = sizeMaskOf(readGroup(cksAll, cksItems.data(), cksItems.size()));
    ApplyLanguage();
}

QGroupBox *TfrmIconSearchOpt::makeGroup(const char *name, QCheckBox *&all, const char *allName, QCheckBox **items,
                                        const char *const *itemNames, std::size_t count, bool colors)
{
    auto *group = named(new QGroupBox(this), name);
    auto *grid = new QGridLayout(group);
    all = named(new QCheckBox(group), allName);
    grid->addWidget(all, 0, 0);
    connect(all, &QCheckBox::clicked, this, [this, colors](bool checked) { boxClicked(colors, -1, checked); });
    for (std::size_t i = 0; i < count; ++i) {
        items[i] = named(new QCheckBox(group), itemNames[i]);
        // The "all" box takes cell 0 of two columns, so item i goes to cell i + 1: item 0 lands in
        // row 0, column 1, and item 1 in row 1, column 0.
        const int row = int(i + 1) / 2, column = int(i + 1) % 2;
        grid->addWidget(items[i], row, column);
        connect(items[i], &QCheckBox::toggled, this,
                [this, colors, i](bool checked) { boxClicked(colors, int(i), checked); });
    }
    return group;
}

CheckGroup TfrmIconSearchOpt::readGroup(const QCheckBox *all, QCheckBox *const *items, std::size_t count) const
{
    CheckGroup group;
    group.all = all->isChecked();
    for (std::size_t i = 0; i < count; ++i)
        group.items.push_back(items[i]->isChecked());
    return group;
}

void TfrmIconSearchOpt::showGroup(const CheckGroup &group, QCheckBox *all, QCheckBox *const *items)
{
    all->setChecked(group.all);
    for (std::size_t i = 0; i < group.items.size(); ++i)
        items[i]->setChecked(group.items[i]);
}

void TfrmIconSearchOpt::boxClicked(bool colors, int item, bool checked)
{
    // Items report toggled, which setChecked also emits, so each box that showGroup changes comes
    // back here. Without this test one click would set off further rounds of coupling.
    if (m_coupling)
        return;
    const CouplingGuard guard(m_coupling);
    QCheckBox *all = colors ? ckcAll : cksAll;
    QCheckBox *const *items = colors ? ckcItems.data() : cksItems.data();
    const std::size_t count = colors ? ckcItems.size() : cksItems.size();
    // The signal arrives after the box has changed, so this reading already holds the clicked
    // box's new state.
    CheckGroup group = readGroup(all, items, count);
    if (item < 0)
        group.allClicked(checked);
    else
        group.itemClicked(std::size_t(item), checked);
    showGroup(group, all, items);
}

void TfrmIconSearchOpt::ApplyLanguage()
{
    groupbColor->setTitle(Translate(QStringLiteral("Options [Colors]")));
    groupbSize->setTitle(Translate(QStringLiteral("Options [Icon Size]")));
    ckcAll->setText(Translate(QStringLiteral("All Colors")));
    for (std::size_t i = 0; i < ckcItems.size(); ++i)
        ckcItems[i]->setText(Translate(QString::fromLatin1(kColorTexts[i])));
    cksAll->setText(Translate(QStringLiteral("All Sizes")));
    cksItems.back()->setText(Translate(QStringLiteral("Other sizes")));
    atSearch->setText(Translate(QStringLiteral("&Search")));
    btnSearch->setText(atSearch->text());
    lbKey->setText(Translate(QStringLiteral("Keyword")));
    setWindowTitle(Translate(QStringLiteral("Icon Search")));
}

void TfrmIconSearchOpt::atSearchExecute()
{
    const std::string keyword = editKey->text().toStdString();
    const CheckGroup colors = readGroup(ckcAll, ckcItems.data(), ckcItems.size());
    const CheckGroup sizes = readGroup(cksAll, cksItems.data(), cksItems.size());
    const SearchProblem problem = searchProblem(keyword, colors, sizes);
    if (problem != SearchProblem::None) {
        if (problem == SearchProblem::NoKeyword)
            editKey->setFocus();
        showMessage(Translate(QString::fromLatin1(searchProblemText(problem))), MessageKind::Information, this);
        return;
    }
    // Stored before the signal, because listeners read the search through LastSearch().
    m_search = {keyword, colorMaskOf(colors), sizeMaskOf(sizes)};
    emit searchAccepted();
}

} // namespace zelicon::librarian
