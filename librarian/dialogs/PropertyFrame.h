#pragma once
// The frame both property dialogs share: a page control PageControl1 whose one page, tabGeneral, is called
// "General", above the default OK button btnOK at the right. The dialog owns every widget made here (Qt
// parents). User-interface thread only.

class QDialog;
class QPushButton;
class QTabWidget;
class QWidget;

namespace zelicon::librarian {

// PageControl1 with its page tabGeneral; the page is returned in `tabGeneral`.
QTabWidget *makeGeneralPage(QDialog *dialog, QWidget *&tabGeneral);
// btnOK, which accepts the dialog, at the right below `pages`; gives the dialog its layout. Made after the
// pages' widgets, so that it comes last in the focus chain.
QPushButton *addOkButtonBelow(QDialog *dialog, QTabWidget *pages);

} // namespace zelicon::librarian
