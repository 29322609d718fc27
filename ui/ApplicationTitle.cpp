#include "ApplicationTitle.h"

#include <QCoreApplication>
#include <QDir>

namespace lexitally {

QString ApplicationTitleOf(const QString& path)
{
    // On Windows a path may be written with backslashes, as argv[0] often is.
    const QString portable = QDir::fromNativeSeparators(path);
    const QString name = portable.mid(portable.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString ApplicationTitle()
{
    // The file actually running, even when it was started through a link;
    // the command's own first word only if the system cannot tell.
    QString path = QCoreApplication::applicationFilePath();
    if (path.isEmpty() && !QCoreApplication::arguments().isEmpty())
        path = QCoreApplication::arguments().constFirst();
    return ApplicationTitleOf(path);
}

}  // namespace lexitally
