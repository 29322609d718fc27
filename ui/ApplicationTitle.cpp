#include "ApplicationTitle.h"

#include <QCoreApplication>

namespace lexitally {

QString ApplicationTitleOf(const QString& path)
{
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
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
