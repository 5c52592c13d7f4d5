// Acting on a modal dialog that the code under test opens and runs itself (exec()).
#pragma once

#include <functional>

class QWidget;

namespace ynktest {

// Calls AAction with the next modal dialog once it is shown and active (as a user would act
// on it), from the event loop that runs it; the caller then does what opens the dialog. Polls,
// no fixed sleep. The hook belongs to the running test: when that test ends before a dialog
// came, the hook goes unused, so it never acts on a dialog of a later test.
void OnNextModal(std::function<void(QWidget*)> AAction);

}  // namespace ynktest
