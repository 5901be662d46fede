// The time and place dialogs, answered by a script.
#include <gtest/gtest.h>

#include "tests/ui/dialog_script.h"
#include "ui/timedlg.h"
