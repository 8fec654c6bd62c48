#include "platform/qt_prompter.h"

#include <QLoggingCategory>
#include <QMessageBox>

namespace platform {

Q_LOGGING_CATEGORY(promptLog, "pirupomemo.prompt", QtWarningMsg)

Answer QtPrompter::ask(Prompt id, const PromptText& what)
{
    // Lets a test that runs the program see which message is waiting for an answer.
    qCInfo(promptLog, "message box %d: %s", static_cast<int>(id), qUtf8Printable(what.text));
    QMessageBox box(owner_);
    box.setTextFormat(Qt::PlainText);
    QString text = what.text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    box.setText(text);
    // Qt's platform windows put the application's name ("pirupomemo") where a
    // title is empty; a blank shows as no caption at all.
    box.setWindowTitle(what.caption.isEmpty() ? QStringLiteral(" ") : what.caption);
    switch (what.icon) {
    case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
    case Icon::Critical: box.setIcon(QMessageBox::Critical); break;
    }
    switch (what.buttons) {
    case Buttons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case Buttons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case Buttons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    }
    switch (box.exec()) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: return what.buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
    }
}

} // namespace platform
