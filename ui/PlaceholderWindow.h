#pragma once

#include <QWidget>

namespace lexitally {

// Stands in for the main window until it is built.
class PlaceholderWindow : public QWidget {
public:
    explicit PlaceholderWindow(QWidget* parent = nullptr);
};

}  // namespace lexitally
