// CDialogZwaveRemoter: the smart-plug window's scene editor — the steps of the six scenes the
// Z-Wave controller runs (plug levels, infrared keys, delays), saved into the plug memory.
#pragma once

#include "home/windows/smart_plug_window.h"
#include "protocol/plug_record.h"

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace fenno {

class CXBmpSlider;
class Device;
class KeyFiles;
class PageContext;

// The parameter text of a step; the key name comes from the plug's key file.
QString SceneStepText(int node, int value, int language, const KeyFiles& keys);
QString SceneName(int scene, int language);

class CDialogZwaveRemoter : public CHomeTheaterPage {
    Q_OBJECT
  public:
    static constexpr int kTemplateId = 482;
    using SceneRunner = std::function<void(int scene, const QString& text)>;

    CDialogZwaveRemoter(PageContext& context, KeyFiles& keys, QWidget* parent = nullptr);

    // The window's own scene run (no synchronisation time-out).
    void SetSceneRunner(SceneRunner runner) { m_runner = std::move(runner); }

    // Plug box, scene box and step list; unsaved edits are kept and only re-labelled.
    void RefreshPage() override;
    void ApplyPageLanguage(int language) override;
    void PageSelected() override;
    // Unsaved steps: asks whether to discard them.
    bool MayClose() override;

    void AddPlugStep();
    void AddKeyStep();
    void AddDelayStep();
    void DeleteStep();
    void MoveStep(int by);
    void ClearSteps();
    void ResetValue();
    void ResetKey();
    void ResetDelay();
    // False when refused (no link, or the plug memory was never read).
    bool Save();
    void Test();

    int CurrentScene() const { return m_scene; }
    bool Modified() const { return m_modified; }
    // The rows' steps in list order.
    std::vector<ScenePair> Steps() const;
    // Rows the editor cannot edit (HDMI, plugs not in the network): kept as they are.

    QComboBox* SceneBox() const { return m_scenes; }
    QTreeWidget* StepList() const { return m_list; }
    QComboBox* PlugBox() const { return m_plugs; }
    QComboBox* KeyBox() const { return m_keyBox; }
    QCheckBox* OnBox() const { return m_on; }
    QCheckBox* ShowLearnedBox() const { return m_showLearned; }
    CXBmpSlider* LevelSlider() const { return m_level; }
    QLabel* LevelText() const { return m_levelText; }
    CXBmpSlider* DelaySlider() const { return m_delay; }
    QLabel* DelayText() const { return m_delayText; }
    QPushButton* Button(int controlId) const;

  protected:
    void wheelEvent(QWheelEvent* event) override;

  private:
    QString Pick(const char* zh, const char* en) const;
    void Info(const char* zh, const char* en) const;
    void SceneChanged(int index);
    // No unsaved steps, or the user agreed to drop them.
    bool MayDiscardEdits();
    void PlugChanged();
    void RebuildKeyBox();
    void FillSceneBox();
    void FillPlugBox();
    // From the host copy of the scene; clears the modified flag.
    void RebuildFromScene();
    // The rows' own steps again, with names and texts of now.
    void Relabel();
    void Headers();
    void SetRow(QTreeWidgetItem* it, ScenePair step);
    void Append(ScenePair step);
    bool Full() const;
    int SelectedRow() const;
    int SelectedPlug() const;
    // From the plug box and the ON box or level slider.
    ScenePair PlugStep() const;
    void Touch() { m_modified = true; }

    PageContext& m_context;
    KeyFiles& m_keys;
    SceneRunner m_runner;
    int m_language = 0;
    int m_scene = 0;
    bool m_modified = false;

    QLabel* m_sceneLabel;
    QComboBox* m_scenes;
    QTreeWidget* m_list;
    QLabel* m_plugLabel;
    QComboBox* m_plugs;
    QCheckBox* m_on;
    CXBmpSlider* m_level;
    QLabel* m_levelText;
    QLabel* m_keyLabel;
    QComboBox* m_keyBox;
    QCheckBox* m_showLearned;
    QLabel* m_delayLabel;
    CXBmpSlider* m_delay;
    QLabel* m_delayText;
    QList<QPushButton*> m_buttons;
};

} // namespace fenno
