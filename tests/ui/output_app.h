#pragma once
// One application object for the output tests, offscreen.
#include "support/test_application.h"

inline QApplication& outputTestApplication()
{
    return sharedTestApplication("pirupomemo-output-tests");
}
