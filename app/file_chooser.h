// FileChooser: the mode-file open and save dialogs and the report's save dialog, replaceable so
// that tests can answer them.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace fenno {

struct FileChooser {
    std::function<QString(QWidget* parent, const QString& title)> open;
    std::function<QString(QWidget* parent, const QString& title, const QString& name)> save;
    // Where to write the settings report (a PDF).
    std::function<QString(QWidget* parent, const QString& title, const QString& name)> saveReport;
};

} // namespace fenno
