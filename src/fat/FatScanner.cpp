#include "FatScanner.h"

namespace tamsire {

bool CFatScanner::Scan(ProcessHost& /*host*/) { return false; }

}  // namespace tamsire
