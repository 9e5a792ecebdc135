/*
 * Gathers format, range, size and target in a form and exports copies of the chosen icons on a
 * worker thread. The constructor builds the groups, restores the saved settings and calls
 * UpdateStates, which recomputes the enabled states after later changes too. atOKExecute checks
 * the target and calls runExport, which fills a shared ExportJob and starts the worker; the
 * finished signal leads to runFinished, which reports and closes the form. m_running marks that
 * span and blocks a second run and closing. ShowExport translates the view's entries into
 * positions in the icon list and runs the form.
 */
#include "librarian/dialogs/fExport.h"

#include "core/jobs/WorkerJob.h"
#include "core/config/uConf.h"
#include "core/config/uLanguage.h"
#include "core/formats/uIconIO.h"
#include "core/formats/uPlugIn.h"
#include "core/icon/uIcon.h"
#include "core/icon/uIconList.h"
#include "core/ui/DialogHook.h"
#include "librarian/dialogs/fDirectoryPas.h"
#include "librarian/views/uIconView2.h"
#include "platform/NativePath.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <atomic>
#include <memory>
#include <numeric>
#include <unordered_map>

namespace zelicon::librarian {

namespace {

constexpr int kFormatColumns = 2;
// A run expected to end sooner than this shows no progress dialog.
constexpr int kProgressDelayMs = 400;

} // namespace

// What a run's worker owns: copies of the chosen icons (the view's list stays untouched while the worker
// runs) and their positions; and what it hands back once it has finished.
struct ExportJob {
    // The worker and the signal handlers share the job through a shared_ptr, so it lives until the
    // last of them lets go. The worker writes the results and the form reads them only after the
    // finished signal, so they carry no lock.
    TQVIconList icons;
    std::vector<int> positions;
    bool succeeded = false;
    int exported = 0;
    QString error;
};

// The groups are built before the settings are read, because the restored values go straight into
// their controls. UpdateStates touches controls of several groups and therefore comes last.
TfrmExport::TfrmExport(const TQVIconList &icons, std::vector<ViewPosition> view, const QString &baseName,
                       TConfig &config, TIconIO &io, QWidget *parent)
    : QDialog(parent), m_icons(icons), m_view(std::move(view)), m_baseName(baseName), m_config(config), m_io(io),
      m_workingFolder(QDir::currentPath())
{
    setObjectName("frmExport");
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(Translate(QStringLiteral("Icon export")) + QStringLiteral(" - ") + m_baseName.trimmed());

    atFmtSetting = new QAction(Translate(QStringLiteral("Format &Settings...")), this);
    atOK = new QAction(Translate(QStringLiteral("&OK")), this);
    atCancel = new QAction(Translate(QStringLiteral("&Cancel")), this);
    connect(atFmtSetting, &QAction::triggered, this, &TfrmExport::atFmtSettingExecute);
    connect(atOK, &QAction::triggered, this, &TfrmExport::atOKExecute);
    connect(atCancel, &QAction::triggered, this, &TfrmExport::atCancelExecute);

    auto *right = new QVBoxLayout;
    right->addWidget(buildRanges());
    right->addWidget(buildTargetSize());
    auto *middle = new QHBoxLayout;
    middle->addWidget(buildFormats(), 1);
    middle->addLayout(right);
    btnFmtSetting = buttonFor(atFmtSetting);
    btnOK = buttonFor(atOK);
    btnOK->setDefault(true);
    btnCancel = buttonFor(atCancel);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnFmtSetting);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *top = new QVBoxLayout(this);
    top->addLayout(middle);
    top->addWidget(buildTarget());
    top->addLayout(buttons);

    const ExportStart start = readExportSettings(m_config, m_workingFolder);
    m_history = start.history;
    listbHist->addItems(m_history);
    listbHist->setCurrentRow(start.selectedHistory);
    editTargetFolder->setText(start.target);
    // Remembered at once, so that browsing starts from the restored folder and done() writes it
    // back even when nothing is exported.
    m_targets.lastFolder = start.target.trimmed();
    // A saved number with no matching button gives null and leaves the first format checked.
    // Checking a button in code does not emit idClicked, so the restored target text is not
    // replaced.
    if (QAbstractButton *chosen = m_formatButtons->button(start.formatId))
        chosen->setChecked(true);
    UpdateStates();
}

TfrmExport::~TfrmExport()
{
    // A form freed during a run waits for its worker, which stops after the current icon.
    m_worker.reset();
}

// A QPushButton does not follow an action by itself: the click triggers the action, and the
// action's changed signal carries its enabled state back. The caption is read once, here. The code
// therefore enables and disables the actions, not their buttons.
QPushButton *TfrmExport::buttonFor(QAction *action)
{
    auto *button = new QPushButton(action->text(), this);
    connect(button, &QPushButton::clicked, action, &QAction::trigger);
    connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
    return button;
}

QWidget *TfrmExport::buildFormats()
{
    rgroupFormats = new QGroupBox(Translate(QStringLiteral("Target Formats")), this);
    m_formatButtons = new QButtonGroup(rgroupFormats);
    auto *grid = new QGridLayout(rgroupFormats);
    m_exporters = exportFormats(m_io);
    // Rounds up, and the buttons then fill the grid column by column. Seven formats give (7 + 2 -
    // 1) / 2 = 4 rows, and i = 5 lands in row 1, column 1. With no formats rows is 0, but the loop
    // that divides by it does not run.
    const int rows = (int(m_exporters.size()) + kFormatColumns - 1) / kFormatColumns;
    for (int i = 0; i < int(m_exporters.size()); ++i) {
        auto *button = new QRadioButton(formatCaption(*m_exporters[std::size_t(i)]), rgroupFormats);
        // The button's id is its index in m_exporters; ChosenExporter and the saved format number
        // both rely on that.
        m_formatButtons->addButton(button, i);
        grid->addWidget(button, i % rows, i / rows);
    }
    if (QAbstractButton *first = m_formatButtons->button(0))
        first->setChecked(true);
    connect(m_formatButtons, &QButtonGroup::idClicked, this, &TfrmExport::rgroupFormatsClick);
    return rgroupFormats;
}

QWidget *TfrmExport::buildRanges()
{
    groupbRanges = new QGroupBox(Translate(QStringLiteral("Icons Range")), this);
    int selectedCount = 0;
    for (const ViewPosition &entry : m_view)
        selectedCount += entry.selected ? 1 : 0;
    const RangeChoices choices = rangeChoices(m_icons.Count(), selectedCount);
    auto *column = new QVBoxLayout(groupbRanges);
    // Holds the addresses of the members, so that the loop can create each button and store it in
    // its field. Radio buttons with the same parent exclude one another, so no button group is
    // needed.
    const std::pair<QRadioButton **, const RangeButton *> buttons[] = {
        {&rbtnAll, &choices.all}, {&rbtnSelect, &choices.selected}, {&rbtnUnselect, &choices.unselected}};
    for (const auto &[button, choice] : buttons) {
        *button = new QRadioButton(choice->caption, groupbRanges);
        (*button)->setEnabled(choice->enabled);
        column->addWidget(*button);
    }
    (choices.checked == ExportRange::Selected ? rbtnSelect : rbtnAll)->setChecked(true);
    return groupbRanges;
}

QWidget *TfrmExport::buildTargetSize()
{
    groupbTargetSize = new QGroupBox(Translate(QStringLiteral("Target Size")), this);
    auto *grid = new QGridLayout(groupbTargetSize);
    rbtnOrigin = new QRadioButton(Translate(QStringLiteral("All Pages")), groupbTargetSize);
    rbtnOrigin->setChecked(true);
    grid->addWidget(rbtnOrigin, 0, 0, 1, 2);
    // Must stay in the order of kSizeButtons: the same i picks the field, the caption and, in
    // checkedSize, the side that is exported.
    QRadioButton **named[] = {&rbtn16, &rbtn24, &rbtn32, &rbtn48, &rbtn64, &rbtn80, &rbtn96, &rbtn128};
    for (std::size_t i = 0; i < m_sizeButtons.size(); ++i) {
        const int side = kSizeButtons[i];
        *named[i] = m_sizeButtons[i] = new QRadioButton(QStringLiteral("%1x%1").arg(side), groupbTargetSize);
        // Row 0 belongs to All Pages. The sixth button, i = 5, goes to row 1 + 2 = 3, column 1,
        // and the last, i = 7, to row 4, which leaves row 5 for Custom.
        grid->addWidget(m_sizeButtons[i], 1 + int(i) / 2, int(i) % 2);
    }
    rbtnCustom = new QRadioButton(Translate(QStringLiteral("Custom")), groupbTargetSize);
    editWidth = new QSpinBox(groupbTargetSize);
    editHeight = new QSpinBox(groupbTargetSize);
    for (QSpinBox *edit : {editWidth, editHeight}) {
        edit->setRange(kMinCustomSide, kMaxCustomSide);
        edit->setValue(kInitialCustomSide);
    }
    lbCustom = new QLabel(QStringLiteral("X"), groupbTargetSize);
    auto *custom = new QHBoxLayout;
    custom->addWidget(rbtnCustom);
    custom->addWidget(editWidth);
    custom->addWidget(lbCustom);
    custom->addWidget(editHeight);
    grid->addLayout(custom, 5, 0, 1, 2);
    // toggled fires when Custom is checked and when it is unchecked, so the width and height
    // fields follow both ways.
    connect(rbtnCustom, &QRadioButton::toggled, this, &TfrmExport::UpdateStates);
    return groupbTargetSize;
}

QWidget *TfrmExport::buildTarget()
{
    groupbTarget = new QGroupBox(Translate(QStringLiteral("Target Folder")), this);
    editTargetFolder = new QLineEdit(groupbTarget);
    sbtnBrowseFolder = new QToolButton(groupbTarget);
    sbtnBrowseFolder->setText(QStringLiteral("..."));
    listbHist = new QListWidget(groupbTarget);
    connect(sbtnBrowseFolder, &QToolButton::clicked, this, &TfrmExport::sbtnBrowseFolderClick);
    // Reacts to clicks only; selecting the restored row in the constructor does not overwrite the
    // target text.
    connect(listbHist, &QListWidget::itemClicked, this, &TfrmExport::listbHistClick);
    auto *row = new QHBoxLayout;
    row->addWidget(editTargetFolder, 1);
    row->addWidget(sbtnBrowseFolder);
    auto *column = new QVBoxLayout(groupbTarget);
    column->addLayout(row);
    column->addWidget(listbHist);
    return groupbTarget;
}

// checkedId() is -1 when no button is checked, which the range test turns into null.
TIconExport *TfrmExport::ChosenExporter() const
{
    const int index = FormatIndex();
    return index >= 0 && index < int(m_exporters.size()) ? m_exporters[std::size_t(index)] : nullptr;
}

int TfrmExport::FormatIndex() const { return m_formatButtons->checkedId(); }

bool TfrmExport::LibraryMode() const { return isLibraryExporter(m_io, ChosenExporter()); }

// Derives each state afresh from the chosen format, the Custom button and m_running, so it can be
// called at any time and in any order.
void TfrmExport::UpdateStates()
{
    const ExportControlStates states = exportControlStates(ChosenExporter(), LibraryMode(), rbtnCustom->isChecked());
    rgroupFormats->setTitle(states.formatsCaption);
    groupbTarget->setTitle(states.targetCaption);
    listbHist->setEnabled(states.sizeButtons);
    rbtnOrigin->setEnabled(states.sizeButtons);
    for (QRadioButton *button : m_sizeButtons)
        button->setEnabled(states.sizeButtons);
    rbtnCustom->setEnabled(states.sizeButtons);
    editWidth->setEnabled(states.customFields);
    editHeight->setEnabled(states.customFields);
    lbCustom->setEnabled(states.customFields);
    // Format settings stay closed during a run because the worker is using the same exporter
    // object. Cancel is left enabled, as it is the way to stop the run.
    atFmtSetting->setEnabled(states.formatSettings && !m_running);
    atOK->setEnabled(!m_running);
}

void TfrmExport::rgroupFormatsClick()
{
    // Folder and library file are remembered separately, and the field switches to the one that
    // fits the newly chosen format.
    editTargetFolder->setText(m_targets.targetFor(LibraryMode()));
    UpdateStates();
}

void TfrmExport::sbtnBrowseFolderClick()
{
    if (LibraryMode()) {
        browseLibraryFile();
        return;
    }
    // Works on a copy, so a cancelled dialog leaves the remembered folder alone.
    QString folder = m_targets.lastFolder;
    if (BrowseFolder(folder, this)) {
        m_targets.lastFolder = folder;
        editTargetFolder->setText(folder);
    }
}

void TfrmExport::browseLibraryFile()
{
    FileRequest request;
    request.kind = FileDialogKind::Save;
    request.fileName = m_targets.lastLibrary;
    request.filter = dialogFilter(QStringLiteral("Icon Library (*.ICL)|*.icl"));
    request.defaultSuffix = QStringLiteral("icl");
    const FileAnswer answer = dialogHook().chooseFiles(this, request);
    // No file means the user cancelled, and both the remembered library and the field stay as they
    // were.
    if (answer.files.isEmpty())
        return;
    m_targets.lastLibrary = answer.files.constFirst();
    editTargetFolder->setText(m_targets.lastLibrary);
}

// Only fills in the field; the folder becomes the remembered one when OK is pressed.
void TfrmExport::listbHistClick(QListWidgetItem *item)
{
    if (item)
        editTargetFolder->setText(item->text().trimmed());
}

void TfrmExport::atFmtSettingExecute()
{
    if (TIconExport *exporter = ChosenExporter())
        exporter->Options();
}

ExportRange TfrmExport::checkedRange() const
{
    if (rbtnSelect->isChecked())
        return ExportRange::Selected;
    if (rbtnUnselect->isChecked())
        return ExportRange::Unselected;
    return ExportRange::All;
}

// Gives 0 when All Pages or Custom is checked. runExport passes the states of those two buttons to
// exportSize along with this value.
int TfrmExport::checkedSize() const
{
    for (std::size_t i = 0; i < m_sizeButtons.size(); ++i) {
        if (m_sizeButtons[i]->isChecked())
            return kSizeButtons[i];
    }
    return 0;
}

void TfrmExport::atOKExecute()
{
    if (m_running)
        return;
    TIconExport *exporter = ChosenExporter();
    const bool libraryMode = LibraryMode();
    const ExportDestination destination =
        exportDestination(exporter != nullptr, libraryMode, typedFolder(editTargetFolder->text()), m_baseName);
    // An unusable target ends the dialog after the message, and closing through accept() still
    // saves the settings.
    if (!destination.error.isEmpty()) {
        showMessage(destination.error, MessageKind::Error, this);
        accept();
        return;
    }
    if (libraryMode) {
        // In library mode baseName carries the path of the library file, and its folder part is
        // passed on before the run starts.
        m_targets.lastLibrary = destination.baseName;
        ForceFolderPath(QFileInfo(destination.baseName).absolutePath().toStdString());
    } else {
        m_targets.lastFolder = destination.folder;
    }
    // The dereference relies on exportDestination having returned an error for a missing exporter.
    runExport(*exporter, libraryMode, destination);
}

// Returns as soon as the worker has started; the outcome arrives later in the finished handler.
// All widgets are read here, on the interface thread, and the worker gets plain values.
void TfrmExport::runExport(TIconExport &exporter, bool libraryMode, const ExportDestination &destination)
{
    auto job = std::make_shared<ExportJob>();
    for (const int position : rangeIndices(checkedRange(), m_icons.Count(), m_view)) {
        if (const TQVIcon *icon = m_icons.Icon(position)) {
            auto copy = std::make_unique<TQVIcon>();
            copy->Assign(*icon);
            job->icons.Add(std::move(copy));
        }
    }
    // The copies are numbered anew, since their places in the job differ from those in the source
    // list. If the range is 3, 5, 9 and position 5 has no icon, the job holds two copies at
    // positions 0 and 1.
    job->positions.resize(std::size_t(job->icons.Count()));
    std::iota(job->positions.begin(), job->positions.end(), 0);

    auto *progress = new QProgressDialog(Translate(QStringLiteral("Exporting icons...")),
                                         Translate(QStringLiteral("&Cancel")), 0, job->icons.Count(), this);
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(kProgressDelayMs);
    // With auto reset on, the dialog would reset itself on reaching its maximum, while the worker
    // may still be finishing.
    progress->setAutoReset(false);
    auto worker = std::make_unique<WorkerJob>();
    connect(progress, &QProgressDialog::canceled, worker.get(), &WorkerJob::requestStop);
    connect(worker.get(), &WorkerJob::progress, progress, [progress](int exported) { progress->setValue(exported); });

    const ExportSize size = exportSize(rbtnOrigin->isChecked(), rbtnCustom->isChecked(), checkedSize(),
                                       editWidth->value(), editHeight->value());
    const std::string folder = destination.folder.toStdString();
    const std::string baseName = destination.baseName.toStdString();
    const int total = job->icons.Count();
    // The job, size and strings are captured by value and the form is not captured, so the worker
    // does not touch it. The exporter is held by reference; it stays valid because the registry
    // outlives the form and the form's destructor waits for the worker.
    const auto work = [job, &exporter, size, folder, baseName, libraryMode, total](JobControl &control) {
        const auto reportIcon = [&control, total](int exported) {
            control.progress(exported, total);
            // Turns false once a stop has been requested, which is how the request reaches the
            // export between icons.
            return !control.stopRequested();
        };
        int exported = 0;
        std::string error;
        // Qualified because the member function of the same name hides the free one that does the
        // export.
        job->succeeded = zelicon::librarian::runExport(exporter, job->icons, job->positions, size, folder, baseName, libraryMode, exported,
                                   reportIcon, error);
        job->exported = exported;
        if (!job->succeeded)
            job->error = QString::fromStdString(error);
    };
    // A run that throws ends as a failed one.
    connect(worker.get(), &WorkerJob::failed, this, [job](const QString &error) {
        job->succeeded = false;
        job->error = error;
    });
    // Copied because destination refers to a local of atOKExecute, which is gone by the time the
    // run finishes.
    const QString usedFolder = destination.folder;
    connect(worker.get(), &WorkerJob::finished, this, [this, progress, job, libraryMode, usedFolder] {
        m_worker.reset();
        // Removed before runFinished shows its message, so the window-modal progress dialog is not
        // left over the form.
        delete progress;
        runFinished(libraryMode, usedFolder, job->succeeded, job->exported, job->error);
    });
    // The worker is stored and the flag set before start(), so a quick finish finds both in place.
    // reject() counts on m_worker being set while m_running is true.
    m_worker = std::move(worker);
    m_running = true;
    UpdateStates();
    m_worker->start(work);
}

// Closes the form after a failed run as well as after a successful one.
void TfrmExport::runFinished(bool libraryMode, const QString &folder, bool succeeded, int exported, const QString &error)
{
    // Cleared before any message is shown: m_worker is already null here, and a reject() arriving
    // while the message is open would otherwise use it.
    m_running = false;
    UpdateStates();
    if (!succeeded) {
        showMessage(error, MessageKind::Error, this);
    } else {
        if (!libraryMode) {
            // Only folders of successful runs enter the history. This has to precede accept(),
            // because closing writes the history to the configuration.
            insertHistory(m_history, folder);
            listbHist->clear();
            listbHist->addItems(m_history);
        }
        showMessage(TranslateFormatQ("Export %d icons succeeded", {exported}), MessageKind::Information, this);
    }
    accept();
}

void TfrmExport::atCancelExecute() { reject(); }

// Cancel, Escape and the window's close button all arrive here. After a stop request the form
// closes through runFinished, so it ends with accept() and not with a rejection.
void TfrmExport::reject()
{
    // A running export is stopped first; the form closes when its worker has finished.
    if (m_running) {
        m_worker->requestStop();
        return;
    }
    QDialog::reject();
}

// accept() and reject() both pass through done(), so this one place saves the settings for either.
// A folder picked by browsing is kept even if the user then cancels.
void TfrmExport::done(int result)
{
    writeExportSettings(m_config, m_targets.lastFolder, m_history, FormatIndex());
    QDialog::done(result);
}

void ShowExport(const TVNIconList2 &model, const QString &baseName, QWidget *parent)
{
    ShowExport(model, baseName, Config(), IconIO(), parent);
}

void ShowExport(const TVNIconList2 &model, const QString &baseName, TConfig &config, TIconIO &io, QWidget *parent)
{
    const TQVIconList *icons = model.IconList();
    if (!icons || model.Count() < 1)
        return;
    // Maps each icon's address to its position, which saves a search of the list for each view
    // entry. If the list held the same icon twice, emplace would keep the first position.
    std::unordered_map<const TQVIcon *, int> positions;
    for (int i = 0; i < icons->Count(); ++i)
        positions.emplace(icons->Icon(i), i);
    std::vector<ViewPosition> view;
    view.reserve(model.Entries().size());
    // Keeps the view's order and leaves out entries whose icon is not in the list. With A, B, C in
    // the list and a view showing C and a selected A, the result is {2, false}, {0, true}.
    for (const ViewEntry &entry : model.Entries()) {
        if (const auto found = positions.find(entry.Icon); found != positions.end())
            view.push_back({found->second, entry.Selected});
    }
    // The form refers to the model's own list; exec() returns only after it has closed, so the
    // model must stay alive and unchanged until then.
    TfrmExport form(*icons, std::move(view), baseName, config, io, parent ? parent : QApplication::activeWindow());
    form.exec();
}

} // namespace zelicon::librarian
