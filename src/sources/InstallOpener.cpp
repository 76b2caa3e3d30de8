// Every program linking the sources reads path-named volumes through them
// from its first line on, tests included.
#include "Sources.h"

namespace {

const bool kSourceOpenerInstalled = (tamsire::InstallSourceOpener(), true);

}  // namespace
