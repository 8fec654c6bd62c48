#pragma once
#include <QString>

// A short text naming the user running the program, safe inside a file name;
// keeps the single-instance guards of different users apart.
QString currentUserTag();
