// Texts of stored values shared by the CLI's listings and the settings report.
#pragma once

#include "protocol/eq_record.h"

#include <string>

namespace fenno {

// The band list caption of a filter kind (0 Chinese, else English), or "kind N" / "类型 N"
// for the fixed sections that have none.
std::string KindName(int kind, int language = 1);

// "PEQ 1000Hz +3.0dB Q 1.41": one stored band on a line.
std::string BandText(const EqRecord& r, int language = 1);

} // namespace fenno
