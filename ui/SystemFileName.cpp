/*
 * Converts a Qt path to bytes, with the encoding chosen at compile time.
 */
#include "SystemFileName.h"

#include <QFile>

namespace lexitally {

std::string SystemFileName(const QString& path)
{
#ifdef Q_OS_WIN
    return path.toStdString();
#else
    return QFile::encodeName(path).toStdString();
#endif
}

}  // namespace lexitally
