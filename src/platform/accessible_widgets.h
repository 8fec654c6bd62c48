#pragma once
// What the toolkit's accessibility defaults leave out, for screen readers
// (AT-SPI on Linux): a top-level window made from a plain widget shows as a
// frame rather than a filler, a widget can be given its role, and a label
// that acts on a click can be pressed from the keyboard and by assistive tools.

#include <QAccessible>

class QLabel;
class QWidget;

namespace platform {

// Once, right after the application object is made (interfaces already
// handed out keep their old kind).
void installAccessibleWidgets();

// The role `widget` shows instead of its class's default. (A drop-down list
// given a name with setAccessibleName() is called by it, not by its entry.)
void setAccessibleRole(QWidget* widget, QAccessible::Role role);

// A label the user clicks: it takes the focus by Tab, shows it by an
// underline, and Enter, Return or Space clicks it; assistive tools see a link
// named by its text with a press action. A click is a left press and release
// in its middle, so whatever reacts to the mouse reacts to these too.
void makePressable(QLabel* label);

} // namespace platform
