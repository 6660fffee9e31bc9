// Destroys a program's window from another client, apart from the tests' own code: the X headers
// define names (None, Status, Bool) that clash with it.
#pragma once

#include <chrono>
#include <string>

namespace testing_support {

// Waits for a viewable top-level window titled `title` on the X display `display`, then
// destroys it. False when none shows within `limit` or the display cannot be opened.
bool DestroyWindowOnceShown(const std::string& display, const std::string& title,
                            std::chrono::seconds limit);

}  // namespace testing_support
