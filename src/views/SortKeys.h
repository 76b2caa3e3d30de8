#pragma once
// Sort keys of the file list, read from the texts its cells show.

#include <cstdint>
#include <string_view>

namespace tamsire::views {

// The key of a date cell: "dd-mm-yyyy hh:mm:ss" or "dd-mm-yyyy" read field by
// field; "--------" (no date) gives 0. Later dates give larger keys.
int64_t DateSortKey(std::string_view text);

}  // namespace tamsire::views
