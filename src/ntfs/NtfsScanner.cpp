#include "NtfsScanner.h"

namespace tamsire {

bool CNtfsScanner::CheckBootSector(ProcessHost& /*host*/) { return false; }
bool CNtfsScanner::LoadMftRuns(ProcessHost& /*host*/) { return false; }
void CNtfsScanner::RunNtfsScan(ProcessHost& /*host*/) {}

}  // namespace tamsire
