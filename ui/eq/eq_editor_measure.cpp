// CEqEditorGroup: filter files in and out, the measurement and target behind the graph, and the
// automatic EQ. Every change goes through the panel's band rules and WriteBand, like an edit by
// hand, so it reaches the host's link set; each command is one synchronous handler, so the
// edit history records it as one step.
#include "eq/eq_block.h"
#include "measure/filter_file.h"
#include "measure/placement.h"
#include "protocol/param_store.h"
#include "ui/eq/auto_eq_dialog.h"
#include "ui/eq/band_list.h"
#include "ui/eq/eq_editor_group.h"
#include "ui/eq/eq_panel.h"

#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QSaveFile>

namespace fenno {
namespace {

// Bigger files are not filter files or measurements; reading them would only stall the GUI.
constexpr qint64 kMaxFileBytes = 8 * 1024 * 1024;

// Language 1 picks the English text; any other value picks the Chinese text. Both are read as
// UTF-8.
QString Tr(int language, const char* zh, const char* en) {
    return QString::fromUtf8(language == 1 ? en : zh);
}

QString Pick(const TextPair& t, int language) {
    return QString::fromStdString(t.Pick(language));
}

// One note per line with no trailing newline; an empty vector gives an empty string, which callers
// test with isEmpty.
QString NotesText(const std::vector<TextPair>& notes, int language) {
    QStringList lines;
    for (const TextPair& n : notes)
        lines << Pick(n, language);
    return lines.join(QLatin1Char('\n'));
}

// These filter strings are also compared with the filter the chooser returns to pick the export
// format, so each text must match exactly.
const char* const kFilterFileFilters = "Filter settings (*.txt *.cfg);;All files (*)";
const char* const kMeasurementFilters = "REW / FRD (*.txt *.frd);;All files (*)";
const char* const kApoFilter = "Equalizer APO (*.txt)";
const char* const kRewFilter = "REW (*.txt)";
const char* const kBiquadFilter = "Biquad (*.txt)";

} // namespace

// The menus are built on the first call only; later calls just replace the chooser and refresh
// visibility and texts.
void CEqEditorGroup::SetFileChooser(FileChooser choose) {
    m_chooseFile = std::move(choose);
    if (!m_listMenu) {
        m_listMenu = new QMenu(this);
        m_listMenu->setObjectName(QStringLiteral("eqListMenu"));
        // Each action starts without text and carries its command as data; UpdateListMenu fills in
        // the text in the current language.
        for (int cmd : {CEqPanel::kCmdImportFilters, CEqPanel::kCmdExportFilters,
                        CEqPanel::kCmdImportAllOutputs, CEqPanel::kCmdLoadMeasurement,
                        CEqPanel::kCmdClearMeasurement})
            m_listMenu->addAction(QString())->setData(cmd);
        // As a child of the list menu, the target submenu is deleted with it.
        m_listTargetMenu = new QMenu(m_listMenu);
        for (int cmd : {CEqPanel::kCmdTargetFlat, CEqPanel::kCmdTargetTiltHalf,
                        CEqPanel::kCmdTargetTiltOne, CEqPanel::kCmdTargetHouse})
            m_listTargetMenu->addAction(QString())->setData(cmd);
        m_listMenu->addMenu(m_listTargetMenu);
        m_listMenu->addAction(QString())->setData(CEqPanel::kCmdAutoEq);
        // One handler serves both menus, because a submenu's triggered action is also reported by
        // its parent menu.
        connect(m_listMenu, &QMenu::triggered, this,
                [this](QAction* a) { RunMeasureCommand(a->data().toInt()); });
        m_list->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
            m_listMenu->popup(m_list->viewport()->mapToGlobal(pos));
        });
    }
    // The panel offers its measurement commands only while a chooser is set.
    m_panel->ShowMeasureCommands(bool(m_chooseFile), m_allOutputs);
    UpdateListMenu();
}

void CEqEditorGroup::SetAllOutputsImport(bool offered) {
    m_allOutputs = offered;
    m_panel->ShowMeasureCommands(bool(m_chooseFile), m_allOutputs);
    UpdateListMenu();
}

void CEqEditorGroup::UpdateListMenu() {
    if (!m_listMenu) return;
    for (QAction* a : m_listMenu->actions()) {
        const int cmd = a->data().toInt();
        // The submenu's own action carries no data and reads as 0, so its text is left alone here
        // and set as the title below.
        if (cmd != 0) a->setText(EqMeasureCommandText(cmd, m_language));
        // The all-outputs import stays hidden unless the host offers it.
        if (cmd == CEqPanel::kCmdImportAllOutputs) a->setVisible(m_allOutputs);
    }
    m_listTargetMenu->setTitle(Tr(m_language, "目标曲线", "Target"));
    for (QAction* a : m_listTargetMenu->actions())
        a->setText(EqMeasureCommandText(a->data().toInt(), m_language));
}

void CEqEditorGroup::RunMeasureCommand(int command) {
    const int l = m_language;
    // Without a chooser the path is empty, so every file command stops at its empty-path check.
    auto choose = [&](bool save, const char* zh, const char* en, const QString& filters,
                      QString* selected = nullptr) {
        return m_chooseFile ? m_chooseFile(save, Tr(l, zh, en), filters, selected) : QString();
    };
    switch (command) {
    case CEqPanel::kCmdImportFilters:
    case CEqPanel::kCmdImportAllOutputs: {
        const bool all = command == CEqPanel::kCmdImportAllOutputs;
        const QString path =
            choose(false, "导入滤波器", "Import filters", QString::fromLatin1(kFilterFileFilters));
        // An empty path means the dialog was cancelled.
        if (path.isEmpty()) return;
        if (all)
            ImportFiltersToAllOutputs(path);
        else
            ImportFilters(path);
        return;
    }
    case CEqPanel::kCmdExportFilters: {
        // Preset to APO, so APO is the default filter and stays chosen if the chooser leaves it
        // unchanged.
        QString selected = QString::fromLatin1(kApoFilter);
        const QString filters =
            QStringList{QString::fromLatin1(kApoFilter), QString::fromLatin1(kRewFilter),
                        QString::fromLatin1(kBiquadFilter)}
                .join(QStringLiteral(";;"));
        const QString path = choose(true, "导出滤波器", "Export filters", filters, &selected);
        if (path.isEmpty()) return;
        // The chosen filter text decides the format: REW gives Rew, Biquad gives APO with biquads
        // set, and anything else gives APO.
        if (selected == QLatin1String(kRewFilter))
            ExportFilters(path, FilterFileFormat::Rew);
        else
            ExportFilters(path, FilterFileFormat::Apo, selected == QLatin1String(kBiquadFilter));
        return;
    }
    case CEqPanel::kCmdLoadMeasurement: {
        const QString path =
            choose(false, "载入测量", "Load measurement", QString::fromLatin1(kMeasurementFilters));
        if (!path.isEmpty()) LoadMeasurement(path);
        return;
    }
    case CEqPanel::kCmdClearMeasurement:
        ClearMeasurement();
        return;
    case CEqPanel::kCmdTargetFlat:
    case CEqPanel::kCmdTargetTiltHalf:
    case CEqPanel::kCmdTargetTiltOne: {
        Target t;
        // Flat gets a tilt of 0; the two tilt commands get -0.5 and -1.0 dB per octave.
        t.kind = command == CEqPanel::kCmdTargetFlat ? Target::Flat : Target::Tilt;
        t.tiltDbPerOctave = command == CEqPanel::kCmdTargetTiltHalf  ? -0.5
                            : command == CEqPanel::kCmdTargetTiltOne ? -1.0
                                                                     : 0.0;
        SetTarget(t);
        return;
    }
    case CEqPanel::kCmdTargetHouse: {
        const QString path = choose(false, "房间曲线文件", "House curve file",
                                    QString::fromLatin1(kMeasurementFilters));
        if (!path.isEmpty()) LoadHouseCurve(path);
        return;
    }
    case CEqPanel::kCmdAutoEq:
        OpenAutoEq();
        return;
    // Unknown commands are ignored.
    default:
        return;
    }
}

void CEqEditorGroup::ShowMessage(const QString& text, bool warning) {
    // The text is stored before the box appears, so LastMessage stays readable after the box is
    // closed.
    m_lastMessage = text;
    // Non-modal: the step is already recorded, and tests and scripts are never blocked.
    auto* box = new QMessageBox(warning ? QMessageBox::Warning : QMessageBox::Information,
                                Tr(m_language, "均衡", "EQ"), text, QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("eqMeasureMessage"));
    // The box deletes itself when closed, and open() returns at once.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

std::optional<std::string> CEqEditorGroup::ReadTextFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        ShowMessage(
            Tr(m_language, "无法打开 %1: %2", "Cannot open %1: %2").arg(path, f.errorString()),
            true);
        return std::nullopt;
    }
    // The size is checked before reading, so a 9 MiB file is rejected without being loaded.
    if (f.size() > kMaxFileBytes) {
        ShowMessage(Tr(m_language, "%1 太大, 不是滤波器或测量文件",
                       "%1 is too large for a filter or measurement file")
                        .arg(path),
                    true);
        return std::nullopt;
    }
    const QByteArray bytes = f.readAll();
    // The explicit length copies every byte, including any zero bytes.
    return std::string(bytes.constData(), size_t(bytes.size()));
}

bool CEqEditorGroup::ImportFilters(const QString& path) {
    // With no block shown, nothing is imported and no message appears.
    if (m_block < 0) return false;
    const std::optional<std::string> text = ReadTextFile(path);
    if (!text) return false;
    const FilterFile file = ParseFilterFile(*text);
    size_t filters = 0;
    for (const FilterSection& s : file.sections)
        filters += s.filters.size();
    const QString notes = NotesText(file.notes, m_language);
    // Two separate failures: no Filter lines at all, or lines that parsed but left no usable
    // filter.
    if (file.filterLines == 0 || filters == 0) {
        QString why =
            file.filterLines == 0
                ? Tr(m_language, "%1 不是 REW 或 Equalizer APO 滤波器文件 (没有 Filter 行)",
                     "%1 is not a REW or Equalizer APO filter file (no Filter lines)")
                : Tr(m_language, "%1 中没有可以设置到设备上的滤波器",
                     "none of the filters in %1 can be set on the device");
        why = why.arg(path);
        ShowMessage(notes.isEmpty() ? why : why + QLatin1Char('\n') + notes, true);
        return false;
    }
    // The placement maps the file onto this block's bands; ApplyBandSettings writes them to the
    // link set and reloads.
    const BlockImport placed = PlaceFileOnBlock(m_block, file);
    ApplyBandSettings(placed.bands);
    // The parser's notes come first, followed by the placement's notes.
    std::vector<TextPair> all = file.notes;
    all.insert(all.end(), placed.notes.begin(), placed.notes.end());
    // An import with no notes shows no message box.
    if (!all.empty())
        ShowMessage(Tr(m_language, "已导入, 以下滤波器被修改或跳过:",
                       "Imported; these filters were changed or skipped:") +
                        QLatin1Char('\n') + NotesText(all, m_language),
                    false);
    return true;
}

bool CEqEditorGroup::ImportFiltersToAllOutputs(const QString& path) {
    // Needs no shown block, because placement chooses the output blocks itself.
    const std::optional<std::string> text = ReadTextFile(path);
    if (!text) return false;
    const FilterFile file = ParseFilterFile(*text);
    std::vector<TextPair> all = file.notes;
    // Without Filter lines, placement is skipped and the set stays empty.
    const std::vector<BlockImport> set =
        file.filterLines == 0 ? std::vector<BlockImport>{} : PlaceFileOnOutputs(file, m_store);
    // A first entry with a negative block marks a failed placement; its notes are added to explain
    // why.
    if (set.empty() || set.front().block < 0) {
        if (!set.empty()) all.insert(all.end(), set.front().notes.begin(), set.front().notes.end());
        const QString why =
            (file.filterLines == 0
                 ? Tr(m_language, "%1 不是 REW 或 Equalizer APO 滤波器文件 (没有 Filter 行)",
                      "%1 is not a REW or Equalizer APO filter file (no Filter lines)")
                 : Tr(m_language, "%1 中没有任何部分指定输出通道",
                      "no section of %1 names an output channel"))
                .arg(path);
        ShowMessage(all.empty() ? why : why + QLatin1Char('\n') + NotesText(all, m_language), true);
        return false;
    }
    // Each section goes to the channels its speaker role names, not to the shown link set.
    for (const BlockImport& b : set) {
        // ApplyBands writes through the commands rather than the panel; Reload then shows what the
        // store holds for the shown block.
        ApplyBands(m_commands, b.block, b.bands);
        all.insert(all.end(), b.notes.begin(), b.notes.end());
    }
    Reload();
    QStringList channels;
    // One number for each block written, in the set's order.
    for (const BlockImport& b : set)
        channels << QString::number(b.block - 7 + 1);
    QString text2 = Tr(m_language, "已导入到输出通道 %1", "Imported to output channels %1")
                        .arg(channels.join(QStringLiteral(", ")));
    if (!all.empty()) text2 += QLatin1Char('\n') + NotesText(all, m_language);
    ShowMessage(text2, false);
    return true;
}

bool CEqEditorGroup::ExportFilters(const QString& path, FilterFileFormat format, bool biquads) {
    if (m_block < 0) return false;
    // The export reads the bands from the store, not from the panel.
    const std::vector<FilterBand> bands = ReadBlockBands(m_store, m_block);
    const std::string title = EqBlockTitle(m_block, 1);
    // The biquad flag overrides the format.
    const std::string text = biquads                           ? WriteBiquads(bands)
                             : format == FilterFileFormat::Rew ? WriteRew(bands, title)
                                                               : WriteApo(bands, title);
    // QSaveFile replaces the target only on commit, so a failed write leaves any existing file
    // untouched.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) ||
        f.write(text.data(), qint64(text.size())) != qint64(text.size()) || !f.commit()) {
        ShowMessage(
            Tr(m_language, "无法写入 %1: %2", "Cannot write %1: %2").arg(path, f.errorString()),
            true);
        return false;
    }
    return true;
}

bool CEqEditorGroup::LoadMeasurement(const QString& path) {
    const std::optional<std::string> text = ReadTextFile(path);
    if (!text) return false;
    TextPair why;
    std::optional<Curve> curve = ReadMeasurement(*text, &why);
    if (!curve) {
        ShowMessage(path + QStringLiteral(": ") + Pick(why, m_language), true);
        return false;
    }
    // Replaces any earlier measurement; UpdateOverlay then draws it together with the target.
    m_measurement = std::move(curve);
    UpdateOverlay();
    return true;
}

bool CEqEditorGroup::LoadHouseCurve(const QString& path) {
    const std::optional<std::string> text = ReadTextFile(path);
    if (!text) return false;
    TextPair why;
    std::optional<Curve> curve = ReadHouseCurve(*text, &why);
    if (!curve) {
        ShowMessage(path + QStringLiteral(": ") + Pick(why, m_language), true);
        return false;
    }
    Target t;
    t.kind = Target::House;
    // The house curve becomes the target, just like the flat and tilt choices.
    t.house = std::move(*curve);
    SetTarget(t);
    return true;
}

void CEqEditorGroup::ClearMeasurement() {
    // Clearing also hides the target until the next SetTarget, measurement or Auto EQ apply.
    m_measurement.reset();
    m_targetShown = false;
    UpdateOverlay();
}

void CEqEditorGroup::SetTarget(const Target& target) {
    m_autoOptions.target = target;
    // The target is shown even without a measurement.
    m_targetShown = true;
    UpdateOverlay();
}

void CEqEditorGroup::UpdateOverlay() {
    EqOverlay overlay;
    // The measurement and the target are drawn over the same frequency range taken from the Auto
    // EQ options.
    const double lo = m_autoOptions.lowHz, hi = m_autoOptions.highHz;
    if (m_measurement)
        overlay.measurement = MeasurementOnGraph(*m_measurement, m_autoOptions.smoothing, lo, hi);
    if (m_measurement || m_targetShown)
        overlay.target = TargetOnGraph(m_autoOptions.target, lo, hi);
    m_panel->SetOverlay(std::move(overlay));
}

CAutoEqDialog* CEqEditorGroup::OpenAutoEq() {
    // With no block shown this returns null without a message.
    if (m_block < 0) return nullptr;
    if (!m_measurement) {
        ShowMessage(Tr(m_language, "请先载入测量", "Load a measurement first"), true);
        return nullptr;
    }
    auto* dialog =
        new CAutoEqDialog(m_block, m_store, *m_measurement, m_autoOptions, m_language, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Applying keeps the dialog's options for the next run and shows the target.
    connect(dialog, &CAutoEqDialog::Applied, this,
            [this](const std::vector<BandSetting>& bands, const AutoEqOptions& options) {
                m_autoOptions = options;
                m_targetShown = true;
                ApplyBandSettings(bands);
            });
    dialog->open();
    return dialog;
}

void CEqEditorGroup::ApplyBandSettings(const std::vector<BandSetting>& bands) {
    for (const BandSetting& s : bands) {
        // Bands that the panel does not hold are skipped.
        if (!m_panel->Band(s.band)) continue;
        m_panel->SetBandKind(s.band, s.kind);
        m_panel->SetBandGain(s.band, s.gainDb);
        m_panel->SetBandFrequency(s.band, float(s.freqHz));
        m_panel->SetBandQ(s.band, s.q);
        // Each band is written as soon as it is set, so every band reaches the whole link set.
        WriteBand(s.band);
    }
    // The block as the store now holds it (the list, the editor and the overlay with it).
    Reload();
}

} // namespace fenno
