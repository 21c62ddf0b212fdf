// CreateSmartPlugWindow: the smart-plug window with its scene editor and plug keys pages.
#pragma once

#include <QWidget>

namespace fenno {

class CDialogHomeTheater;
class Device;
class KeyFiles;
class PageContext;

inline constexpr int kScenePageButton = 1077;
inline constexpr int kKeysPageButton = 1080;

// Page 1 the scene editor (runs go through the window's own run dialog), page 2 the keys page.
CDialogHomeTheater* CreateSmartPlugWindow(PageContext& context, KeyFiles& keys,
                                          QWidget* parent = nullptr);

} // namespace fenno
