// KeysRig: the smart-plug window with its scene editor and plug keys pages against the simulated
// Z-Wave module, synchronised, with the key files in a temporary documents folder.
#pragma once

#include "home/key_files.h"
#include "home/windows/keys/plug_keys_page.h"
#include "home/windows/keys/scene_editor.h"
#include "home/windows/keys/smart_plug_pages.h"
#include "home/windows/smart_plug_window.h"
#include "tests/home/windows/home_rig.h"

#include <QComboBox>
#include <QTreeWidget>
#include <memory>

namespace fenno::test {

struct KeysRig {
    explicit KeysRig(SimZWaveConfig config = HomeRig::FastZWave()) : home(std::move(config)) {
        keys = std::make_unique<KeyFiles>(home.docs.path());
        win.reset(CreateSmartPlugWindow(home.rig.context, *keys));
        win->show();
        synced = home.PumpUntil([&] { return home.syncEnds > 0; }, 10000);
        learn = win->findChild<CRemoteLearnDlg*>();
        scenes = win->findChild<CDialogZwaveRemoter*>();
    }

    // The values of the Basic Set requests the module received for node.
    std::vector<int> SentValues(int node) const {
        std::vector<int> out;
        for (const auto& f : home.zwave->Received())
            if (f.size() > 8 && f[3] == 0x13 && f[4] == node) out.push_back(f[8]);
        return out;
    }
    static int Find(QComboBox* box, int node) { return box->findData(node); }
    static QStringList Column(QTreeWidget* list, int column) {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out << list->topLevelItem(i)->text(column);
        return out;
    }

    HomeRig home;
    std::unique_ptr<KeyFiles> keys;
    std::unique_ptr<CDialogHomeTheater> win;
    CRemoteLearnDlg* learn = nullptr;
    CDialogZwaveRemoter* scenes = nullptr;
    bool synced = false;
};

} // namespace fenno::test
