/*
 * Runs the cycle that turns the listed images into icons and stores them. An action fills
 * m_target, startMaking hands the shown images to the maker, and madeIcons passes the result to
 * appendToLibrary or to exportIcons, whose worker reports back to iconsSaved. m_target holds a
 * value for the whole run and blocks deleting and a second start, while m_saving exists only
 * during file writing and also blocks closing. Cancelling, failing and finishing all return to
 * idle through stopMaking, which clears m_target, so a handler that still needs the target moves
 * it out first.
 */
#include "netpick/fImpWebPage.h"

#include "base/AppPaths.h"
#include "core/config/uConf.h"
#include "core/config/uLanguage.h"
#include "core/formats/uIconIO.h"
#include "core/icon/uIconList.h"
#include "core/jobs/WorkerJob.h"
#include "core/library/LibraryAppend.h"
#include "core/library/LibraryListFile.h"
#include "core/library/uLibList.h"
#include "core/ui/DialogHook.h"
#include "core/app/IdleUpdater.h"
#include "core/ui/uAddLibEx.h"
#include "netpick/harvest/CreateIconsRules.h"
#include "netpick/harvest/IconMaker.h"
#include "netpick/fSaveIcons.h"
#include "netpick/views/uImageListView.h"
#include "netpick/views/uImgFileList.h"

#include <algorithm>

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <numeric>
#include <vector>

namespace zelicon::netpick {

namespace {

constexpr QSize kInitialSize(500, 370);
constexpr QSize kMinimumSize(500, 288);
constexpr int kButtonStripHeight = 35;
// Work that ends sooner than this never brings the progress dialog up, so short runs do not flash
// a window.
constexpr int kProgressDelayMs = 300;
const QColor kGridBack(0x80, 0x80, 0x80);

// A button that stands for an action: it triggers it and follows its caption and state.
// The button follows its action's caption and state; it keeps its given width, or more when its caption
// needs more in the font on screen.
void bindButton(QPushButton *button, QAction *action, int givenWidth)
{
    const auto follow = [button, action, givenWidth] {
        button->setText(action->text());
        button->setEnabled(action->isEnabled());
        button->setMinimumWidth(std::max(givenWidth, button->sizeHint().width()));
    };
    // The action's changed signal reports only later changes, so the first state is copied by
    // hand.
    follow();
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    // With the button as context, the connection ends when the button is destroyed.
    QObject::connect(action, &QAction::changed, button, follow);
}

void showError(QWidget *parent, const QString &text) { showMessage(text, MessageKind::Error, parent); }

} // namespace

// The order of the build steps matters: bindButton reads the actions, FormCreate fills the pane
// and combo boxes that buildWidgets made, and the idle callback touches actions and Images, so it
// is registered last.
TfrmImpWebPage::TfrmImpWebPage(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                         Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint)
{
    setModal(true);
    resize(kInitialSize);
    setMinimumSize(kMinimumSize);
    buildActions();
    buildWidgets();
    FormCreate();
    // Keeps the two actions in step with the list without each change having to report itself. The
    // library action is not updated here; AddToLibrary makes the same checks when a library is
    // picked.
    idleUpdater().add(this, [this] {
        atDeleteUpdate();
        atExtract_IconsUpdate();
    });
}

TfrmImpWebPage::~TfrmImpWebPage()
{
    // The idle callback captures `this`, so it is withdrawn before anything it uses is torn down.
    idleUpdater().remove(this);
    m_saving.reset();  // waits for the icons being written
    stopMaking();
}

void TfrmImpWebPage::buildActions()
{
    // In these captions a double ampersand shows as one, and a single one marks the access key.
    // ApplyLanguage replaces the texts it translates.
    atExtract_Icons = new QAction(QStringLiteral("Create &Icons && Save to Icon Files >>"), this);
    atExtract_Library = new QAction(QStringLiteral("Create Icons && Add to Icon &Library >>"), this);
    atDelete = new QAction(QStringLiteral("&Delete"), this);
    atDelete->setShortcut(QKeySequence(Qt::Key_Delete));
    atSelectAll = new QAction(QStringLiteral("Select &All"), this);
    atSelectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    atCancel = new QAction(QStringLiteral("&Cancel"), this);
    // Shortcuts of actions the dialog holds work wherever its focus is, the grid included.
    addAction(atDelete);
    addAction(atSelectAll);

    connect(atExtract_Icons, &QAction::triggered, this, &TfrmImpWebPage::atExtract_IconsExecute);
    connect(atExtract_Library, &QAction::triggered, this, &TfrmImpWebPage::atExtract_LibraryExecute);
    connect(atDelete, &QAction::triggered, this, &TfrmImpWebPage::atDeleteExecute);
    connect(atSelectAll, &QAction::triggered, this, &TfrmImpWebPage::atSelectAllExecute);
    connect(atCancel, &QAction::triggered, this, &TfrmImpWebPage::atCancelExecute);
}

void TfrmImpWebPage::buildWidgets()
{
    ToolBar1 = new QWidget(this);
    Panel1 = new QLabel(ToolBar1);
    combType = new QComboBox(ToolBar1);
    combType->setFixedWidth(104);
    auto *separator = new QFrame(ToolBar1);
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Sunken);
    Panel2 = new QLabel(ToolBar1);
    combSize = new QComboBox(ToolBar1);
    combSize->setFixedWidth(96);
    auto *tools = new QHBoxLayout(ToolBar1);
    tools->setContentsMargins(4, 2, 4, 2);
    // The casts give the braced list one common element type, which mixed widget pointers would
    // not.
    for (QWidget *widget : {static_cast<QWidget *>(Panel1), static_cast<QWidget *>(combType), static_cast<QWidget *>(separator),
                            static_cast<QWidget *>(Panel2), static_cast<QWidget *>(combSize)})
        tools->addWidget(widget);
    tools->addStretch();

    paneIcons = new QFrame(this);
    paneIcons->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto *iconsLayout = new QVBoxLayout(paneIcons);
    iconsLayout->setContentsMargins(1, 1, 1, 1);

    paneButtons = new QWidget(this);
    paneButtons->setFixedHeight(kButtonStripHeight);
    Panel3 = new QWidget(paneButtons);
    btnExtract = new QPushButton(Panel3);
    btnAddLibs = new QPushButton(Panel3);
    btnCancel = new QPushButton(Panel3);
    bindButton(btnExtract, atExtract_Icons, 185);
    bindButton(btnAddLibs, atExtract_Library, 185);
    bindButton(btnCancel, atCancel, 75);
    auto *buttons = new QHBoxLayout(Panel3);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(btnExtract);
    buttons->addWidget(btnAddLibs);
    buttons->addWidget(btnCancel);
    auto *strip = new QHBoxLayout(paneButtons);
    strip->setContentsMargins(4, 4, 4, 4);
    strip->addStretch();
    strip->addWidget(Panel3);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    // The stretch factor gives the icon pane all extra height; the tool bar and the button strip
    // keep theirs.
    layout->addWidget(paneIcons, 1);
    layout->addWidget(paneButtons);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->addAction(atDelete);
    PopupMenu1->addAction(atSelectAll);
    // Stays empty until atExtract_LibraryExecute fills it.
    pmLibs = new QMenu(this);

    // `activated` fires for a user's choice only, so setting the first index in FormCreate does
    // not run the filter.
    connect(combType, &QComboBox::activated, this, &TfrmImpWebPage::combTypeSelect);
    connect(combSize, &QComboBox::activated, this, &TfrmImpWebPage::combTypeSelect);
}

// Needs the layout of paneIcons and the combo boxes, and builds what depends on them: the grid,
// the library menu builder and the icon maker.
void TfrmImpWebPage::FormCreate()
{
    Grid = new TQVImageListView(paneIcons);
    paneIcons->layout()->addWidget(Grid);
    Grid->SetIsAnimate(true);
    Grid->SetBackColor(kGridBack);
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Grid, &QWidget::customContextMenuRequested, this,
            [this](QPoint at) { PopupMenu1->popup(Grid->mapToGlobal(at)); });
    // The pane has its own handler for clicks that land outside the grid. The signal gives a
    // position within the widget, so each handler maps it through its own widget.
    paneIcons->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(paneIcons, &QWidget::customContextMenuRequested, this,
            [this](QPoint at) { PopupMenu1->popup(paneIcons->mapToGlobal(at)); });
    Grid->show();

    // The filter receives both the index and the text of the chosen entry, so the order and the
    // wording of these names matter beyond display. Only the first entry is translated.
    combType->addItems({Translate(QStringLiteral("All Formats")), QStringLiteral("JPG"), QStringLiteral("GIF"),
                        QStringLiteral("BMP"), QStringLiteral("PNG")});
    combSize->addItems({Translate(QStringLiteral("All Sizes")), Translate(QStringLiteral("Small")),
                        Translate(QStringLiteral("Medium")), Translate(QStringLiteral("Large"))});
    combType->setCurrentIndex(0);
    combSize->setCurrentIndex(0);

    LibMenu = new TAddLibEx(this);
    connect(LibMenu, &TAddLibEx::librarySelected, this, [this](const QString &path) { AddToLibrary(path); });
    LibMenu->FolderIcon = style()->standardIcon(QStyle::SP_DirIcon);
    LibMenu->LibraryIcon = style()->standardIcon(QStyle::SP_FileIcon);

    m_maker = new IconMaker(this);
    // The bar is null once stopMaking has run, so progress arriving after that is dropped. The
    // total is not needed, as startMaking has already set the range.
    connect(m_maker, &IconMaker::progress, this, [this](int handled, int) {
        if (m_progressBar)
            m_progressBar->setValue(handled);
    });
    connect(m_maker, &IconMaker::finished, this, &TfrmImpWebPage::madeIcons);

    ApplyLanguage();
    // The given sizes were drawn for another font; with the captions in place the dialog grows to what they need.
    setMinimumSize(kMinimumSize.expandedTo(minimumSizeHint()));
    // Each dimension grows on its own: if the captions need 540 by 260, the minimum becomes 540 by
    // 288 and the opening size 540 by 370.
    resize(kInitialSize.expandedTo(minimumSize()));
}

// The buttons are not set here: a new action text raises the action's changed signal, and
// bindButton's handler then updates caption and width.
void TfrmImpWebPage::ApplyLanguage()
{
    setWindowTitle(Translate(QStringLiteral("Create icons -- Zel Netpick Extractor")));
    Panel1->setText(Translate(QStringLiteral("Image type")) + QLatin1Char(':'));
    Panel2->setText(Translate(QStringLiteral("Image size")) + QLatin1Char(':'));
    atExtract_Icons->setText(Translate(QStringLiteral("Create Icons && Save to &Icon Files >>")));
    atExtract_Library->setText(Translate(QStringLiteral("Create Icons && Add to Icon &Library >>")));
    atDelete->setText(Translate(QStringLiteral("&Delete")));
}

void TfrmImpWebPage::SetImages(const QString &Title, TQVImageFileList &images)
{
    PageTitle = Title;
    Images = &images;
    // The list outlives the dialog and may still carry a filter from an earlier one. Clearing it
    // matches the combo boxes, which start at "All", and is done before the grid gets the list.
    Images->SetFilter(false, {}, 0, 0);
    Grid->SetSource(Images);
}

void TfrmImpWebPage::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmImpWebPage::FormShow()
{
    activateWindow();
    Grid->setFocus(Qt::OtherFocusReason);
}

// Accepting, rejecting and the window's close button all end here, so the clean-up in FormClose
// cannot be bypassed. iconsSaved has to release m_saving before it accepts, or this guard would
// keep the dialog open.
void TfrmImpWebPage::done(int result)
{
    // Icons being written are written to the end: the dialog closes after them, or stays for another try.
    if (m_saving)
        return;
    FormClose();
    QDialog::done(result);
}

// Making stops and the grid lets go of the borrowed list before the dialog closes, since the list
// goes on living in its owner.
void TfrmImpWebPage::FormClose()
{
    stopMaking();
    Grid->SetIsAnimate(false);
    Grid->SetSource(nullptr);
}

// Moving the value out of *m_target leaves the optional engaged, so this stays true until
// stopMaking resets it.
bool TfrmImpWebPage::IsMaking() const { return m_target.has_value(); }

// ---- the filter, deleting and selecting ----------------------------------------------------------------

void TfrmImpWebPage::combTypeSelect()
{
    if (!Images)
        return;
    // The list is filtered before the grid redraws from it. The selection is dropped so that a
    // following Delete cannot act on images picked under the former filter.
    const ImageFilter filter = imageFilterFor(combType->currentIndex(), combType->currentText(), combSize->currentIndex());
    Images->SetFilter(filter.active, filter.ext, filter.max, filter.min);
    Images->ClearSelection();
    Grid->RefreshView();
    Grid->ScrollToEdge(0);
}

void TfrmImpWebPage::atDeleteExecute()
{
    if (!Images || IsMaking())
        return;
    // The count is read again each round because Remove shortens the list. With A and B selected
    // out of A, B, C, cell 0 is removed twice, then C is stepped over and the loop ends. This
    // relies on the selection marks staying with their images.
    int i = 0;
    while (i < Images->GetCount()) {
        if (Images->GetSelected(i))
            Images->Remove(Images->GetItem(i)->Path);  // the list filters again: cell i holds the next image
        else
            ++i;
    }
    // Applies the chosen filter again, clears what is left of the selection and redraws the grid
    // from the top.
    combTypeSelect();
}

// Runs at idle, so the action can lag behind the list for a moment; atDeleteExecute therefore
// repeats the first two checks itself.
void TfrmImpWebPage::atDeleteUpdate() { atDelete->setEnabled(Images && !IsMaking() && Images->SelectedCount > 0); }

void TfrmImpWebPage::atSelectAllExecute()
{
    if (!Images)
        return;
    Images->SelectAll();
    Grid->RefreshView();
}

// Goes through done, so it has no effect while icon files are being written.
void TfrmImpWebPage::atCancelExecute() { reject(); }

// ---- making icons ------------------------------------------------------------------------------------

void TfrmImpWebPage::atExtract_IconsUpdate()
{
    atExtract_Icons->setEnabled(Images && !IsMaking() && Images->GetCount() > 0);
}

void TfrmImpWebPage::atExtract_IconsExecute()
{
    if (IsMaking())
        return;
    Target target;
    {
        // The inner block destroys the folder dialog before an error box or the progress dialog
        // opens.
        TfrmSaveIcons folderDialog(this);
        if (folderDialog.exec() != QDialog::Accepted)
            return;
        // The folder as the history records it: " /x/icons " would be another folder.
        target.folder = folderDialog.Folder().trimmed();
        target.history = folderDialog.History();
    }
    if (!Images || Images->GetCount() == 0) {
        showError(this, Translate(QStringLiteral("No images")));
        return;
    }
    startMaking(std::move(target));
}

void TfrmImpWebPage::atExtract_LibraryExecute()
{
    if (IsMaking())
        return;
    // The menu is built anew on each click, so it follows the library list and folder as they are
    // now.
    LibMenu->BuildMenu(QString::fromStdString(AppPaths::dataFile(kLibraryListFile)),
                       QString::fromStdString(LibraryFolder()), pmLibs);
    // popup returns at once; the work goes on in AddToLibrary when an entry is chosen.
    pmLibs->popup(btnAddLibs->mapToGlobal(btnAddLibs->rect().bottomRight()));
}

void TfrmImpWebPage::AddToLibrary(const QString &Path)
{
    // The menu does not block and its action is not disabled at idle, so the state is checked
    // here, at the moment of choice.
    if (IsMaking())
        return;
    if (!Images || Images->GetCount() == 0) {
        showError(this, Translate(QStringLiteral("No images")));
        return;
    }
    Target target;
    target.toLibrary = true;
    target.library = Path;
    startMaking(std::move(target));
}

// Callers make sure that Images is set and not empty and that nothing is being made. Only images
// passing the current filter are taken, in the order of the list.
void TfrmImpWebPage::startMaking(Target target)
{
    std::vector<ImageToMake> images;
    const int count = Images->GetCount();
    images.reserve(std::size_t(count));
    for (int j = 0; j < count; ++j) {
        const TQVImageFileItem *item = Images->GetItem(j);
        images.push_back({item->Path, item->Name, item->Picture, item->Encoded, item->Ext});
    }
    // Set before the maker starts, so that IsMaking already holds and madeIcons finds its target
    // when the first signals come.
    m_target = std::move(target);
    m_progress = new QProgressDialog(this);
    // The bar is moved directly: a modal progress dialog's setValue runs the event loop, which would
    // deliver further icons inside this delivery.
    m_progressBar = new QProgressBar(m_progress);
    m_progress->setBar(m_progressBar);
    m_progress->setWindowModality(Qt::WindowModal);
    m_progress->setCancelButtonText(Translate(QStringLiteral("&Cancel")));
    m_progress->setRange(0, count);
    // With both off, reaching the maximum does not end the dialog, which exportIcons goes on using
    // for the writing phase.
    m_progress->setAutoClose(false);
    m_progress->setAutoReset(false);
    m_progress->setMinimumDuration(kProgressDelayMs);
    // Starts the clock for the minimum duration. The maker is not running yet, so no icon can be
    // delivered from here.
    m_progress->setValue(0);
    connect(m_progress, &QProgressDialog::canceled, this, &TfrmImpWebPage::stopMaking);
    m_maker->start(images);
}

// Cancelling writes nothing, says nothing and leaves the dialog open.
void TfrmImpWebPage::stopMaking()
{
    // May be called with nothing running, as FormClose does after a finished run. The maker is
    // cancelled first, then the target and the dialog it reported to are dropped.
    if (m_maker)
        m_maker->cancel();
    m_target.reset();
    if (m_progress) {
        // Disconnected first, so that nothing the dialog emits while it is taken down can lead
        // back here.
        m_progress->disconnect(this);
        // reset() also stops the timer that would show the dialog later, inside a message box's loop.
        m_progress->reset();
        m_progress->hide();
        // Deferred because the dialog's own canceled signal may have called this method. Both
        // pointers are cleared at once, since the bar goes with its dialog and the progress
        // handlers test for null.
        m_progress->deleteLater();
        m_progress = nullptr;
        m_progressBar = nullptr;
    }
}

void TfrmImpWebPage::madeIcons()
{
    // A finish that arrives after a cancel has no target left, and one that arrives during writing
    // must not start a second job.
    if (!m_target || m_saving)
        return;
    std::unique_ptr<TQVIconList> icons = m_maker->takeIcons();
    if (m_target->toLibrary) {
        // Moved out before stopMaking clears it. The progress dialog is then gone before
        // appendToLibrary shows a message, and the dialog is ready for another try if that fails.
        const Target target = std::move(*m_target);
        stopMaking();
        appendToLibrary(target, *icons);
        return;
    }
    // m_target and the progress dialog stay in place here, so IsMaking holds throughout the
    // writing.
    exportIcons(std::move(icons));
}

// The icons are written as files on a worker, the progress dialog following them, and cannot be stopped
// halfway: cancelling still writes nothing.
void TfrmImpWebPage::exportIcons(std::unique_ptr<TQVIconList> icons)
{
    // Read now, because the icons move into the worker's closure below.
    const int made = icons->Count();
    if (made == 0) {
        stopMaking();
        showError(this, Translate(QStringLiteral("Cannot find any icons")));
        return;
    }
    TIconExport *exporter = IconIO().FindExporter("ico");
    if (!exporter) {
        stopMaking();
        showError(this, QString::fromStdString(IconIO().LastError));
        return;
    }
    if (m_progress) {
        // Cuts the link from canceled to stopMaking and removes the button. The range then counts
        // icons instead of images: 12 images that gave 10 icons restart the bar at 0 of 10.
        m_progress->disconnect(this);
        m_progress->setCancelButton(nullptr);
        m_progress->setRange(0, made);
        m_progressBar->setValue(0);
    }
    // Shared by the worker and the handlers, so it lives as long as either holds it.
    auto save = std::make_shared<Save>();
    save->made = made;
    m_saving = std::make_unique<WorkerJob>();
    connect(m_saving.get(), &WorkerJob::progress, this, [this](int exported) {
        if (m_progressBar)
            m_progressBar->setValue(exported);
    });
    // An export that throws ends as a failed one.
    connect(m_saving.get(), &WorkerJob::failed, this, [save](const QString &error) {
        save->succeeded = false;
        save->error = error.toStdString();
    });
    connect(m_saving.get(), &WorkerJob::finished, this, [this, save] { iconsSaved(*save); });
    // The worker gets its own copies of folder and title and a share of the icons, so it reads no
    // member of the dialog. The shared pointer also keeps the closure copyable, which a unique_ptr
    // would not.
    m_saving->start([exporter, save, icons = std::shared_ptr<const TQVIconList>(std::move(icons)),
                     folder = m_target->folder.toStdString(), title = PageTitle.toStdString()](JobControl &control) {
        // Selects every icon by position: three icons give 0, 1, 2.
        std::vector<int> positions(std::size_t(save->made), 0);
        std::iota(positions.begin(), positions.end(), 0);
        int exported = 0;
        save->succeeded = exporter->Export(*icons, positions, false, 0, 0, folder, title, exported, [&](int done) {
            control.progress(done, save->made);
            return true;
        });
        // If 2 of 5 icons were written before a failure, iconsSaved reports 3 of 5 as not saved.
        // An export that throws skips this line, so the count stays 0 and all 5 are reported.
        save->exported = exported;
        if (!save->succeeded)
            save->error = exporter->LastError;
    });
}

// Takes the result by value, so it does not depend on the job, which is released first.
void TfrmImpWebPage::iconsSaved(Save save)
{
    m_saving.reset();
    const Target target = std::move(*m_target);
    stopMaking();
    if (!save.succeeded) {
        // One message for the batch: the export stops at the first icon it cannot write, and every icon from
        // there on is not saved.
        showError(this,
                  TranslateFormatQ("%d of %d icons were not saved in %s:\n%s",
                                   {save.made - save.exported, save.made, target.folder.toStdString(), save.error}));
        return;
    }
    // The folder enters the history only after a complete export. The target is const, so a copy
    // of its history is handed over for updating.
    QStringList history = target.history;
    if (recordExportFolder(Config(), history, target.folder))
        Config().Save(); // at once, so that a crash later loses no history
    showMessage(TranslateFormatQ("%d icons have exported", {save.exported}), MessageKind::Information, this);
    accept();
}

void TfrmImpWebPage::appendToLibrary(const Target &target, TQVIconList &icons)
{
    // Counted before the call, which receives the icons as a modifiable list.
    const int made = icons.Count();
    // Adding nothing still reads the library, so its error comes first, as it would before making icons.
    const LibraryAppendResult result = AppendIconsToLibrary(target.library.toStdString(), icons);
    // Both failures return without accepting, so the dialog stays open and another library can be
    // chosen. With an unreadable library and no icons, the library's error is the one shown.
    if (!result.ok) {
        showError(this, QString::fromStdString(result.error));
        return;
    }
    if (made == 0) {
        showError(this, Translate(QStringLiteral("No icons found")));
        return;
    }
    showMessage(QStringLiteral("%1 icons have created and save to icon library [%2]").arg(made).arg(target.library),
                MessageKind::Information, this);
    accept();
}

// Each call builds a fresh dialog, so the filters start at "All". The result is true only after a
// successful export or append, as those are the two places that accept.
bool ShowImpWebPage(const QString &Title, TQVImageFileList &Images, QWidget *Owner)
{
    TfrmImpWebPage form(Owner);
    form.SetImages(Title, Images);
    return form.exec() == QDialog::Accepted;
}

} // namespace zelicon::netpick
