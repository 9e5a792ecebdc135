// The browser window's Create icons command and the image hand-over.

#include "netpick/fIconBrow.h"

namespace zelicon {

void TfrmIconBrow::atExtract_IconExecute() {}

void TfrmIconBrow::ddeServerItemPokeData(const QStringList &) {}

} // namespace zelicon
