#pragma once
#include <QString>

namespace platform {

// A short text naming the user running the program, safe inside a file name;
// keeps the single-instance guards of different users apart.
QString currentUserTag();

} // namespace platform
