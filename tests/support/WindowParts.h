#pragma once

#include <QApplication>
#include <QObject>
#include <QString>

#include "Application.h"

namespace lexitally::testing {

// A window's part by its object name, as a test reaches the private widgets,
// menus and actions of a window. A missing part ends the test run at once
// rather than letting it dereference null.
template <class Part>
Part* PartOf(const QObject& window, const char* name)
{
    auto* part = window.findChild<Part*>(QString::fromLatin1(name));
    if (part == nullptr)
        qFatal("%s has no part named %s", qPrintable(window.objectName()), name);
    return part;
}

// The application object the test's main made.
inline Application& TheApplication()
{
    auto* application = qobject_cast<Application*>(qApp);
    if (application == nullptr)
        qFatal("the test runs without a lexitally::Application");
    return *application;
}

}  // namespace lexitally::testing
