#include "ProgramIcon.h"

#include <QtGlobal>

// The icon lives in a static library, whose resource registration the linker
// would drop unless something refers to it; Q_INIT_RESOURCE is that reference.
// It must stand outside any namespace.
static void initProgramIconResource()
{
    Q_INIT_RESOURCE(lexitally);
}

namespace lexitally {

QString ProgramIconPath()
{
    static const bool registered = (initProgramIconResource(), true);
    Q_UNUSED(registered);
    return QStringLiteral(":/icons/lexitally.ico");
}

QIcon ProgramIcon()
{
    return QIcon(ProgramIconPath());
}

}  // namespace lexitally
