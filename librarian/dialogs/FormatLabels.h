#pragma once
// The group of sixteen format lines that both property dialogs show (lbFormat1 to lbFormat16, tags 1 to
// 16): a line per format, and every label without a line hidden. User-interface thread only.

#include "librarian/model/uImageFormats.h"

#include <array>
#include <string>
#include <vector>

class QGroupBox;
class QLabel;
class QWidget;

namespace zelicon::librarian {

using TFormatLabels = std::array<QLabel *, kMaxFormatLines>;

// A group box named groupbFormats holding the sixteen labels, one below the other.
QGroupBox *makeFormatGroup(QWidget *parent, TFormatLabels &labels);
// Label i shows lines[i]; a label past the lines gets an empty text and is hidden.
void showFormatLines(const TFormatLabels &labels, const std::vector<std::string> &lines);

} // namespace zelicon::librarian
