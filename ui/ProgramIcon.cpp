#include "ProgramIcon.h"

#include <QtGlobal>

// The icon lives in a static library, whose resource registration the linker
// would drop unless something refers to it; Q_INIT_RESOURCE is that reference.
// It must stand outside any namespace.
static void InitProgramIconResource() { Q_INIT_RESOURCE(lexitally); }

namespace lexitally {

QString ProgramIconPath()
{
    static const bool registered = (InitProgramIconResource(), true);
    Q_UNUSED(registered);
    return QStringLiteral(":/icons/lexitally.ico");
}

QIcon ProgramIcon() { return QIcon(ProgramIconPath()); }

}  // namespace lexitally
