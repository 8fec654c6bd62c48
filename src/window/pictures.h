#pragma once
// The window's pictures and its flat icon buttons.

#include <QIcon>
#include <initializer_list>

class QToolButton;
class QWidget;

namespace window {

// A picture at the sizes rendered for it (resources/png/<name>-<size>.png).
QIcon picture(const char* name, std::initializer_list<int> sizes);
QToolButton* makeToolButton(QWidget* parent, const char* name, const char* icon);

} // namespace window
