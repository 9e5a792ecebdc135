#include "base/DibRules.h"

namespace zelicon {

} // namespace zelicon
