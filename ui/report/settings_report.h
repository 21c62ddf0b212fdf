// The settings report: everything a mode file or a device holds, as a PDF a customer can read.
#pragma once

#include "protocol/device_info.h"
#include "protocol/machine_settings.h"
#include "protocol/param_store.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace fenno {

// Where the settings came from.
struct ReportSource {
    enum Kind { File, DeviceMode };
    Kind kind = File;
    QString fileName; // File: shown as given
    int mode = 0;     // DeviceMode: 0..3 for M1..M4
};

struct ReportInput {
    const ParamStore& store;
    std::optional<DeviceInfo> identity; // empty when nothing names the device
    ReportSource source;
    std::optional<MachineSettingsBytes> machineSettings; // a device's; a mode file has none
    QDateTime date;
    int language = 0; // 0 Chinese, 1 English
};

struct ReportResult {
    bool ok = false;
    int pages = 0;
    QString error; // why nothing was written
};

// Writes the report to pdfPath. Needs a QGuiApplication (fonts). Nothing is left at pdfPath
// unless the whole report was written; an existing file there is replaced only then.
ReportResult WriteSettingsReport(const ReportInput& in, const QString& pdfPath);

} // namespace fenno
