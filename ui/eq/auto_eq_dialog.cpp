/*
 * Builds the auto-EQ dialog for one block: seven option controls, a summary label and an EqPanel
 * graph, plus an optional fit result that Preview fills and any option change clears. Preview
 * reads Options(), runs AutoEq on the measurement with the block's fixed bands from the store,
 * writes the error summary and redraws. ShowOnGraph copies the bands the store holds for the block
 * onto the graph, lays any fitted bands over them, then sets the measurement and target overlays.
 * Apply fits first when no result is held, so the emitted bands come from the options emitted with
 * them.
 */
#include "ui/eq/auto_eq_dialog.h"

#include "eq/eq_block.h"
#include "protocol/param_store.h"
#include "ui/eq/eq_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

namespace fenno {
namespace {

// Only language 1 picks the English text; every other value, out-of-range ones included, gets the
// Chinese one, both read as UTF-8.
QString Tr(int language, const char* zh, const char* en) {
    return QString::fromUtf8(language == 1 ? en : zh);
}

} // namespace

// m_house is copied out of options.target so that Options() can put the house curve back whenever
// the combo selects House, since the combo holds only the kind.
CAutoEqDialog::CAutoEqDialog(int block, const ParamStore& store, Curve measurement,
                             AutoEqOptions options, int language, QWidget* parent)
    : QDialog(parent), m_block(block), m_store(store), m_measurement(std::move(measurement)),
      m_house(options.target.house), m_language(language) {
    setObjectName(QStringLiteral("autoEqDialog"));
    // free counts the bands the fit may set; the band spin box runs 1..free (1..1 when none are
    // free), so a stored 12 bands on a block with 8 free ones starts at 8.
    const int free = int(FreeBands(block).size());

    m_low = new QSpinBox(this);
    m_low->setRange(20, 20000);
    m_low->setSuffix(QStringLiteral(" Hz"));
    m_low->setValue(int(options.lowHz));
    m_high = new QSpinBox(this);
    m_high->setRange(20, 20000);
    m_high->setSuffix(QStringLiteral(" Hz"));
    m_high->setValue(int(options.highHz));
    m_bands = new QSpinBox(this);
    m_bands->setRange(1, std::max(1, free));
    m_bands->setValue(std::clamp(options.bands, 1, std::max(1, free)));
    m_boost = new QDoubleSpinBox(this);
    m_boost->setRange(0.0, 15.0);
    m_boost->setDecimals(1);
    m_boost->setSingleStep(0.5);
    m_boost->setSuffix(QStringLiteral(" dB"));
    m_boost->setValue(options.maxBoostDb);
    // Items carry the Target kind as data and no text yet; ApplyTexts names them by index 0, 1, 2,
    // so this order must match its order.
    m_target = new QComboBox(this);
    m_target->addItem(QString(), int(Target::Flat));
    m_target->addItem(QString(), int(Target::Tilt));
    if (!m_house.Empty()) m_target->addItem(QString(), int(Target::House));
    // findData gives -1 when the stored kind is not offered (House without a house curve), and max
    // turns that into the Flat item.
    m_target->setCurrentIndex(std::max(0, m_target->findData(int(options.target.kind))));
    m_tilt = new QDoubleSpinBox(this);
    m_tilt->setRange(-3.0, 3.0);
    m_tilt->setDecimals(2);
    m_tilt->setSingleStep(0.1);
    m_tilt->setSuffix(QStringLiteral(" dB/oct"));
    m_tilt->setValue(options.target.tiltDbPerOctave);
    m_shelves = new QCheckBox(this);
    m_shelves->setChecked(options.shelves);

    m_preview = new QPushButton(this);
    m_preview->setObjectName(QStringLiteral("autoEqPreview"));
    m_apply = new QPushButton(this);
    m_apply->setObjectName(QStringLiteral("autoEqApply"));
    m_cancel = new QPushButton(this);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("autoEqSummary"));
    m_summary->setWordWrap(true);
    m_graph = new CEqPanel(this);
    m_graph->setObjectName(QStringLiteral("autoEqGraph"));
    m_graph->setMinimumSize(560, 260);
    m_graph->SetLanguage(language);

    auto* form = new QFormLayout;
    // Same order as the caption array in ApplyTexts, which labels m_captions by index.
    const std::array<QWidget*, 7> fields{m_low,    m_high, m_bands,  m_boost,
                                         m_target, m_tilt, m_shelves};
    for (QWidget* f : fields) {
        auto* caption = new QLabel(this);
        // ApplyTexts reaches each field through this buddy link to give it the caption as its
        // accessible name.
        caption->setBuddy(f);
        m_captions.push_back(caption);
        form->addRow(caption, f);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_preview);
    buttons->addStretch(1);
    buttons->addWidget(m_apply);
    buttons->addWidget(m_cancel);
    auto* side = new QVBoxLayout;
    side->addLayout(form);
    side->addWidget(m_summary);
    side->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addLayout(side);
    row->addWidget(m_graph, 1);
    auto* all = new QVBoxLayout(this);
    all->addLayout(row, 1);
    all->addLayout(buttons);

    connect(m_preview, &QPushButton::clicked, this, &CAutoEqDialog::Preview);
    connect(m_apply, &QPushButton::clicked, this, &CAutoEqDialog::OnApply);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // A changed option makes the preview stale: Apply fits again rather than send an old fit.
    for (QSpinBox* s : {m_low, m_high, m_bands})
        connect(s, &QSpinBox::valueChanged, this, &CAutoEqDialog::Invalidate);
    for (QDoubleSpinBox* s : {m_boost, m_tilt})
        connect(s, &QDoubleSpinBox::valueChanged, this, &CAutoEqDialog::Invalidate);
    connect(m_target, &QComboBox::currentIndexChanged, this, &CAutoEqDialog::Invalidate);
    connect(m_shelves, &QCheckBox::toggled, this, &CAutoEqDialog::Invalidate);

    // Runs with m_result empty, so the summary starts as the no-preview text, and the graph starts
    // with the stored bands only.
    ApplyTexts();
    ShowOnGraph();
}

CAutoEqDialog::~CAutoEqDialog() = default;

void CAutoEqDialog::ApplyTexts() {
    const int l = m_language;
    setWindowTitle(Tr(l, "自动均衡", "Auto EQ"));
    const std::array<QString, 7> captions{Tr(l, "下限频率", "Lowest frequency"),
                                          Tr(l, "上限频率", "Highest frequency"),
                                          Tr(l, "段数", "Bands"),
                                          Tr(l, "最大提升", "Maximum boost"),
                                          Tr(l, "目标曲线", "Target"),
                                          Tr(l, "倾斜", "Tilt"),
                                          Tr(l, "含高低架", "With shelves")};
    for (size_t i = 0; i < m_captions.size(); ++i) {
        m_captions[i]->setText(captions[i]);
        m_captions[i]->buddy()->setAccessibleName(captions[i]);
    }
    m_target->setItemText(0, Tr(l, "平直", "Flat"));
    m_target->setItemText(1, Tr(l, "倾斜", "Tilt"));
    if (m_target->count() > 2) m_target->setItemText(2, Tr(l, "房间曲线", "House curve"));
    m_preview->setText(Tr(l, "预览", "Preview"));
    m_apply->setText(Tr(l, "应用", "Apply"));
    m_cancel->setText(Tr(l, "取消", "Cancel"));
    for (QPushButton* b : {m_preview, m_apply, m_cancel})
        b->setAccessibleName(b->text());
    m_graph->setAccessibleName(Tr(l, "自动均衡预览", "Auto EQ preview"));
    m_summary->setAccessibleName(Tr(l, "拟合结果", "Fit result"));
    // A summary that reports a fit is left standing.
    if (!m_result) m_summary->setText(Tr(l, "尚未预览", "No preview yet"));
}

AutoEqOptions CAutoEqDialog::Options() const {
    AutoEqOptions o;
    // Swapped ends are put in order and equal ends widened to an octave: 1000 and 1000 Hz give
    // 1000..2000 Hz, capped at 20000 Hz.
    o.lowHz = std::min(m_low->value(), m_high->value());
    o.highHz = std::max(m_low->value(), m_high->value());
    if (o.highHz <= o.lowHz) o.highHz = std::min(20000.0, o.lowHz * 2);
    o.bands = m_bands->value();
    o.maxBoostDb = m_boost->value();
    o.shelves = m_shelves->isChecked();
    // The combo data is the Target kind stored by the constructor.
    o.target.kind = Target::Kind(m_target->currentData().toInt());
    o.target.tiltDbPerOctave = m_tilt->value();
    // The house curve travels only with a House target; other kinds keep o.target.house as a new
    // AutoEqOptions holds it.
    if (o.target.kind == Target::House) o.target.house = m_house;
    return o;
}

void CAutoEqDialog::Invalidate() {
    // With no fit held there is nothing stale; the summary keeps its text and the graph is not
    // redrawn.
    if (!m_result) return;
    m_result.reset();
    m_summary->setText(Tr(m_language, "选项已改变, 请重新预览", "Options changed: preview again"));
    // The graph goes back to the stored bands, since m_result is now empty.
    ShowOnGraph();
}

void CAutoEqDialog::Preview() {
    const AutoEqOptions o = Options();
    // Fixed bands are read from the store at each preview, so the fit works around the block as it
    // is now.
    m_result = AutoEq(m_block, m_measurement, FixedBands(m_store, m_block), o);
    const AutoEqResult& r = *m_result;
    // %1 and %2 get two decimals; %3 is formatted with its sign, so 3.0 shows as +3.0 and -1.26 as
    // -1.3.
    QString text = Tr(m_language, "均方根误差 %1 dB → %2 dB\n最大提升 %3 dB",
                      "RMS error %1 dB → %2 dB\nhighest boost %3 dB")
                       .arg(r.rmsBeforeDb, 0, 'f', 2)
                       .arg(r.rmsAfterDb, 0, 'f', 2)
                       .arg(QString::asprintf("%+.1f", r.peakBoostDb));
    // A fit that could not keep within the maximum boost gets a second line saying so.
    if (!r.boostHeld)
        text += Tr(m_language, "\n其他频段已超过最大提升",
                   "\nthe other bands alone exceed the maximum boost");
    m_summary->setText(text);
    ShowOnGraph();
}

void CAutoEqDialog::ShowOnGraph() {
    // The block as the store holds it, the fitted bands over its free ones.
    m_graph->SetBlock(m_block);
    // Bounded by both the block's band count and the graph's, so only bands present in both are
    // drawn from the store.
    const int count = std::min(int(kEqBlocks[size_t(m_block)].bands), m_graph->BandCount());
    for (int i = 0; i < count; ++i) {
        const EqRecord r = m_store.ReadEqBand(m_block, i);
        m_graph->SetBandKind(i, r.type);
        m_graph->SetBandGain(i, r.gainDb);
        // A stored frequency of 0 or below leaves the graph's frequency for that band as it was.
        if (r.freqHz > 0) m_graph->SetBandFrequency(i, float(r.freqHz));
        m_graph->SetBandQ(i, r.q);
    }
    // Written after the stored bands so the fitted ones replace them; b.band indexes the graph
    // directly.
    if (m_result)
        for (const BandSetting& b : m_result->bands) {
            m_graph->SetBandKind(b.band, b.kind);
            m_graph->SetBandGain(b.band, b.gainDb);
            m_graph->SetBandFrequency(b.band, float(b.freqHz));
            m_graph->SetBandQ(b.band, b.q);
        }
    // The overlays are cut to lowHz..highHz as the controls give them now.
    const AutoEqOptions o = Options();
    EqOverlay overlay;
    overlay.measurement = MeasurementOnGraph(m_measurement, o.smoothing, o.lowHz, o.highHz);
    overlay.target = TargetOnGraph(o.target, o.lowHz, o.highHz);
    m_graph->SetOverlay(std::move(overlay));
}

void CAutoEqDialog::OnApply() {
    // With no fit held (never previewed, or invalidated) Apply fits first, so m_result is set
    // before it is read.
    if (!m_result) Preview();
    emit Applied(m_result->bands, Options());
    // Closes only after the host has received the bands.
    accept();
}

} // namespace fenno
