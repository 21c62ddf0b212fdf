// InstallControlAccessibility: the accessible faces (role, name, value, actions) of the
// image slider, the image button and the peak meter.
#pragma once

namespace fenno {

// Registers the factory that gives CXBmpSlider, CGdipButton and CPeakMeterCtrl (and their
// subclasses) their interfaces. The controls call it when built; later calls do nothing.
void InstallControlAccessibility();

} // namespace fenno
