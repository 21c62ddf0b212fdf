// The plug editor (480) and a plug's switch (485) and dimmer (484) windows, which the smart-plug
// window opens over itself.
#pragma once

#include "protocol/plug_record.h"

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace fenno {

class CXBmpSlider;
class PageContext;

// A plug record's name as text.
QString PlugNameText(const PlugRecord& record);
// "请先连接设备!" / "Please connect device!".
QString NeedDeviceText(int language);
// prefix + the smallest i in 1..254 that no name equals; 254 when every one is taken.
QString DefaultPlugName(const QString& prefix, const QStringList& names);
// The level text of a dimmer: 关, 最大 or p%.
QString DimmerLevelText(int level);

class CDlgZwaveEdit : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kTemplateId = 480;
    static constexpr int kMaxNameChars = 12;
    // node 0 adds a plug.
    CDlgZwaveEdit(int node, const PlugRecord& record, const QStringList& names, int language,
                  QWidget* parent);
    int Node() const { return m_node; }
    QComboBox* TypeBox() const { return m_type; }
    QLineEdit* NameBox() const { return m_name; }
    QPushButton* OkButton() const { return m_ok; }
    // The record the OK button builds: type entry + 1, the name cut to 11 characters.
    PlugRecord BuildRecord() const;

  private:
    int m_node;
    int m_language;
    QStringList m_names;
    QComboBox* m_type;
    QLineEdit* m_name;
    QPushButton* m_ok;
};

// The switch (485) and dimmer (484) windows of one plug.
class CDlgZwaveSwitch : public QDialog {
    Q_OBJECT
  public:
    CDlgZwaveSwitch(PageContext& context, QWidget* parent);
    void Target(int node, const QString& name);
    int Node() const { return m_node; }
    QPushButton* OnButton() const { return m_on; }
    QPushButton* OffButton() const { return m_off; }

  private:
    void Switch(int value);
    PageContext& m_context;
    int m_node = 0;
    QPushButton* m_on;
    QPushButton* m_off;
};

class CDlgZwaveLight : public QDialog {
    Q_OBJECT
  public:
    CDlgZwaveLight(PageContext& context, QWidget* parent);
    void Target(int node, const QString& name, int level, bool moveSlider);
    int Node() const { return m_node; }
    CXBmpSlider* Slider() const { return m_slider; }
    QLabel* LevelText() const { return m_level; }
    // Moves by a button (or to 0 / 99) and sets the level.
    void Step(int to);

  private:
    void SetLevel();
    PageContext& m_context;
    int m_node = 0;
    CXBmpSlider* m_slider;
    QLabel* m_level;
};

} // namespace fenno
