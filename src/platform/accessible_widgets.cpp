#include "platform/accessible_widgets.h"

#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>

namespace platform {

namespace {

const char* const roleProperty = "pirupoAccessibleRole";
const char* const pressableProperty = "pirupoPressable";

void clickMiddle(QWidget* widget)
{
    const QPointF local = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

class PressableLabel final : public QAccessibleWidget {
public:
    explicit PressableLabel(QLabel* label) : QAccessibleWidget(label, QAccessible::Link) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<QLabel*>(widget())->text().trimmed();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name == pressAction() && widget()->isEnabled())
            clickMiddle(widget());
    }
};

// On Linux the toolkit names a drop-down list by the entry it shows (a font-size
// list would be called " 9"), counting on a label's relation for the name; a
// list with a name of its own is called by that name instead.
class NamedComboBox final : public QAccessibleWidget {
public:
    explicit NamedComboBox(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return box()->currentText();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& name) override
    {
        if ((name == showMenuAction() || name == pressAction()) && box()->isEnabled())
            box()->showPopup();
    }

private:
    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
};

// Keys and focus of a pressable label.
class PressableKeys final : public QObject {
public:
    explicit PressableKeys(QLabel* label) : QObject(label), label_(label) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != label_)
            return false;
        switch (event->type()) {
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
                clickMiddle(label_);
                return true;
            }
            break;
        }
        case QEvent::FocusIn:
        case QEvent::FocusOut: {
            QFont f = label_->font();
            f.setUnderline(event->type() == QEvent::FocusIn);
            label_->setFont(f);
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    QLabel* label_;
};

QAccessibleInterface* widgetFactory(const QString& className, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    // Only for the object's own class: the toolkit asks again for each base class.
    if (!widget || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    if (auto* label = qobject_cast<QLabel*>(widget); label && label->property(pressableProperty).toBool())
        return new PressableLabel(label);
    if (auto* box = qobject_cast<QComboBox*>(widget); box && !box->accessibleName().isEmpty())
        return new NamedComboBox(box);
    const QVariant role = widget->property(roleProperty);
    if (role.isValid())
        return new QAccessibleWidget(widget, static_cast<QAccessible::Role>(role.toInt()));
    // A plain widget as a window would be a "client" area, which AT-SPI calls a filler.
    if (widget->windowType() == Qt::Window && !qobject_cast<QMainWindow*>(widget) &&
        !qobject_cast<QDialog*>(widget))
        return new QAccessibleWidget(widget, QAccessible::Window);
    return nullptr;
}

// An interface made before (naming a widget makes one) would keep the old kind.
void forgetInterface(QWidget* widget)
{
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

} // namespace

void installAccessibleWidgets()
{
    QAccessible::installFactory(widgetFactory);
}

void setAccessibleRole(QWidget* widget, QAccessible::Role role)
{
    widget->setProperty(roleProperty, static_cast<int>(role));
    forgetInterface(widget);
}

void makePressable(QLabel* label)
{
    label->setProperty(pressableProperty, true);
    forgetInterface(label);
    label->setFocusPolicy(Qt::TabFocus);
    label->installEventFilter(new PressableKeys(label));
}

} // namespace platform
