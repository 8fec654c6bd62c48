/*
 * Tags the user with the decimal form of their real user id.
 */
#include "platform/user_identity.h"

#include <unistd.h>

namespace platform {

QString currentUserTag()
{
    return QString::number(::getuid());
}

} // namespace platform
