// CNtfsScanner's members live in files by job; see NtfsScanner.h.
#include "NtfsScanner.h"
