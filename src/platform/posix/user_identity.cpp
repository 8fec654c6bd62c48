#include "platform/user_identity.h"

#include <unistd.h>

QString currentUserTag()
{
    return QString::number(::getuid());
}
