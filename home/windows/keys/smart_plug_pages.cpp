/*
 * Assembles the smart-plug window: creates it, adds the scene editor wired to the window's scene
 * runs, adds the remote-learning page, and sets its starting size.
 */
#include "home/windows/keys/smart_plug_pages.h"

#include "home/windows/keys/plug_keys_page.h"
#include "home/windows/keys/scene_editor.h"
#include "home/windows/smart_plug_window.h"

namespace fenno {

CDialogHomeTheater* CreateSmartPlugWindow(PageContext& context, KeyFiles& keys, QWidget* parent) {
    auto* win = new CDialogHomeTheater(context, keys, parent);
    auto* scenes = new CDialogZwaveRemoter(context, keys, win);
    // Runs started from the scene page go through the window's own RunScene.
    scenes->SetSceneRunner([win](int scene, const QString& text) { win->RunScene(scene, text); });
    win->AddPage(kScenePageButton, "情景编辑", "Scene list", scenes);
    win->AddPage(kKeysPageButton, "遥控学习", "Learn",
                 new CRemoteLearnDlg(context, keys, win->Logic(), win));
    win->resize(980, 560);
    return win;
}

} // namespace fenno
