/*
 * Turns a device's stored settings into a paginated A4 PDF report. ReportBuilder walks the
 * report's sections in a fixed order and collects Blocks, each either an HTML fragment or a
 * picture with a paint callback. WriteSettingsReport then lays every HTML block out on the PDF
 * writer to measure its height, hands the heights to PlaceBlocks to get pages and slices, and
 * finally paints each piece with a page footer. Picture callbacks hold the ParamStore by
 * reference, so the store must stay alive until painting ends. The PDF goes through a QSaveFile
 * and replaces the target only when everything succeeded.
 */
#include "ui/report/settings_report.h"

#include "eq/eq_block.h"
#include "eq/eq_format.h"
#include "eq/eq_group.h"
#include "eq/eq_model.h"
#include "protocol/channel_logic.h"
#include "protocol/model_rules.h"
#include "protocol/param_address.h"
#include "protocol/param_text.h"
#include "protocol/value_convert.h"
#include "ui/channels/surround/surround_logic.h"
#include "ui/report/report_graphs.h"
#include "ui/report/report_pages.h"
#include "ui/tools/settings/input_source_layout.h"

#include <QAbstractTextDocumentLayout>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace fenno {
namespace {

// Every painter length below is in these dots; one point is 300/72 ≈ 4.17 dots.
constexpr int kResolution = 300;  // dots per inch of the PDF's coordinates
// Pictures are scaled by 300/96 = 3.125, so a picture 210 logical pixels tall takes 656.25 dots.
constexpr double kScreenDpi = 96; // the pictures are drawn in screen pixels, then scaled
constexpr double kMarginMm = 15;
// 16 pt ≈ 66.7 dots reserved under the body on each page.
constexpr double kFooterPt = 16; // height kept for the page number
// 8 pt ≈ 33.3 dots between blocks on the same page.
constexpr double kGapPt = 8;     // between blocks
constexpr double kBodyPoints = 9;
const char* const kFontFamily = "WenQuanYi Micro Hei";

// A text in the report's language.
struct Tr {
    // Language 0 picks the Chinese text; every other value picks the English one.
    int language;
    QString operator()(const char* zh, const char* en) const {
        return QString::fromUtf8(language == 0 ? zh : en);
    }
};

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

QString Esc(const QString& s) {
    return s.toHtmlEscaped();
}

// The placeholder for anything that cannot be shown; Value compares against it to avoid adding a
// unit to it.
QString Dash() {
    return QStringLiteral("–");
}

// Values from a device or a file may be anything: print what is there, never convert it.
QString Num(double v, int decimals) {
    // NaN and infinities print as the dash instead of "nan" or "inf".
    if (!std::isfinite(v)) return Dash();
    if (decimals == 0) v = std::round(v);
    // Rounding -0.3 with no decimals gives -0.0, which compares equal to 0; assigning 0 drops the
    // sign, so it prints "0" and not "-0".
    if (v == 0) v = 0; // no "-0"
    return QString::number(v, 'f', decimals);
}

// An unknown address or a row without a host slot yields NaN, which IsOn reads as off and Num
// prints as a dash.
double HostAt(const ParamStore& s, ParamAddress a) {
    const ParamEntry* e = FindParam(a);
    if (!e || !e->HasHostSlot()) return std::numeric_limits<double>::quiet_NaN();
    return s.host[size_t(ParamRowOf(e))];
}

// A row's value as its kind holds it, with a unit.
QString Value(const ParamStore& s, ParamAddress a, const QString& unit = {}) {
    const ParamEntry* e = FindParam(a);
    if (!e || !e->HasHostSlot()) return Dash();
    const double v = s.host[size_t(ParamRowOf(e))];
    QString text;
    switch (e->kind) {
    case ValueKind::Float:
        // Float rows print whole numbers with "Hz" and two decimals otherwise: 1234.56 gives "1235
        // Hz" but "1234.56%". Milliseconds rows get one decimal, every other kind none.
        text = Num(v, unit == QLatin1String("Hz") ? 0 : 2);
        break;
    case ValueKind::Milliseconds:
        text = Num(v, 1);
        break;
    default:
        text = Num(v, 0);
        break;
    }
    // A dash never gets a unit. "%" is attached directly ("80.00%"), any other unit after a space
    // ("12.5 ms").
    if (text == Dash() || unit.isEmpty()) return text;
    return text + (unit == QLatin1String("%") ? unit : QLatin1Char(' ') + unit);
}

QString Percent(const ParamStore& s, ParamAddress a) {
    return Value(s, a, QStringLiteral("%"));
}

// Switch rows: which stored value means "on" differs from row to row.
enum class Sense { NonZeroOn, ZeroOn };
// A missing or non-finite value is off under both senses. Under ZeroOn only a stored exact 0 is
// on: 0 gives NonZeroOn false and ZeroOn true, NaN gives false for both.
bool IsOn(const ParamStore& s, ParamAddress a, Sense sense) {
    const double v = HostAt(s, a);
    const bool nonZero = std::isfinite(v) && v != 0;
    return sense == Sense::NonZeroOn ? nonZero : !nonZero && std::isfinite(v);
}

// ---- Blocks: a piece of HTML or a picture, laid out on the pages later.

struct Block {
    // WriteSettingsReport tells the kinds apart by whether paint is set, not by html; keepWithNext
    // is handed to PlaceBlocks unchanged.
    QString html;                                // a text block when set
    QSize picture;                               // a picture's logical size otherwise
    std::function<void(QPainter&, QSize)> paint; // draws the picture at the origin
    bool keepWithNext = false;
};

using Row = std::pair<QString, QString>;

// Label/value pairs two to a table row, so short values do not waste the width.
QString PairTable(const std::vector<Row>& rows) {
    QString h = QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"2\" "
                               "border=\"0.5\" style=\"border-color:#b0b0b0\">");
    // Each table row holds two pairs at 22% + 28% each, making 100%. An odd count pads the last
    // row with an empty pair, so 5 rows become 3 table rows.
    for (size_t i = 0; i < rows.size(); i += 2) {
        h += QStringLiteral("<tr>");
        for (size_t j = i; j < i + 2; ++j) {
            if (j < rows.size())
                h += QStringLiteral("<td width=\"22%\" bgcolor=\"#eef1f7\">%1</td>"
                                    "<td width=\"28%\">%2</td>")
                         .arg(Esc(rows[j].first), Esc(rows[j].second));
            else
                h += QStringLiteral("<td width=\"22%\"></td><td width=\"28%\"></td>");
        }
        h += QStringLiteral("</tr>");
    }
    return h + QStringLiteral("</table>");
}

// One header row, then one centred row per entry; every cell text is HTML-escaped before
// insertion.
QString GridTable(const QStringList& head, const std::vector<QStringList>& rows) {
    QString h = QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"2\" "
                               "border=\"0.5\" style=\"border-color:#b0b0b0\"><tr>");
    for (const QString& c : head)
        h += QStringLiteral("<th bgcolor=\"#dde3ef\">%1</th>").arg(Esc(c));
    h += QStringLiteral("</tr>");
    for (const QStringList& r : rows) {
        h += QStringLiteral("<tr>");
        for (const QString& c : r)
            h += QStringLiteral("<td align=\"center\">%1</td>").arg(Esc(c));
        h += QStringLiteral("</tr>");
    }
    return h + QStringLiteral("</table>");
}

// Levels 1 to 3 are used, and each gets its look from StyleSheet.
QString Heading(const QString& text, int level) {
    return QStringLiteral("<h%1>%2</h%1>").arg(level).arg(Esc(text));
}

// Collects the report's blocks in reading order. It keeps references to the input and its store,
// and the picture callbacks it creates keep the store reference as well, so ReportInput must
// outlive both the builder and the blocks.
class ReportBuilder {
  public:
    explicit ReportBuilder(const ReportInput& in) : m_in(in), m_s(in.store), T{in.language} {}

    // The call order here is the order of the report, and so the order of the pages. The block
    // list is moved out, so Build is meant to be called once.
    std::vector<Block> Build() {
        Identity();
        Master();
        for (int ch = 0; ch < kOutputChannels; ++ch)
            OutputChannel(ch);
        Microphones();
        Music();
        RecordChannel();
        Effects();
        Surround();
        Inputs();
        Machine();
        return std::move(m_blocks);
    }

  private:
    void Text(const QString& html, bool keepWithNext = false) {
        m_blocks.push_back({html, {}, {}, keepWithNext});
    }
    // Picture blocks are never kept with the next block.
    void Picture(QSize size, std::function<void(QPainter&, QSize)> paint) {
        m_blocks.push_back({{}, size, std::move(paint), false});
    }
    // A level-2 heading as its own block marked keepWithNext, so PlaceBlocks moves it onto a new
    // page together with the following block whenever both fit on one page.
    void Section(const QString& title) { Text(Heading(title, 2), true); }

    QString OnOff(bool on) const { return on ? T("开", "on") : T("关", "off"); }

    void Identity() {
        std::vector<Row> rows;
        // Without an identity the table gets a single "not known" row in place of the five device
        // rows.
        if (m_in.identity) {
            const DeviceInfo& d = *m_in.identity;
            rows.push_back({T("型号", "Model"),
                            QString::fromUtf8(d.Model().data(), qsizetype(d.Model().size()))});
            rows.push_back({T("MCU 版本", "MCU version"),
                            QString::fromUtf8(d.Mcu().data(), qsizetype(d.Mcu().size()))});
            rows.push_back({T("DSP 版本", "DSP version"),
                            QString::fromUtf8(d.Dsp().data(), qsizetype(d.Dsp().size()))});
            rows.push_back({T("通信版本", "Command set"), QString::number(d.commandVersion)});
            QString board;
            // Each byte becomes two upper-case hex digits: bytes 0x0a and 0x3f give "0A3F". The
            // boardCodeHalf bytes are appended after boardCode.
            for (uint8_t b : d.boardCode)
                board += QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
            for (uint8_t b : d.boardCodeHalf)
                board += QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
            rows.push_back({T("板卡代码", "Board code"), board});
        } else {
            rows.push_back({T("设备", "Device"), T("未知", "not known")});
        }
        // The mode is stored from zero and printed from one: mode 0 shows as "M1".
        const QString source =
            m_in.source.kind == ReportSource::File
                ? T("文件 ", "file ") + m_in.source.fileName
                : T("设备模式 M", "device mode M") + QString::number(m_in.source.mode + 1);
        rows.push_back({T("来源", "Source"), source});
        rows.push_back({T("日期", "Date"),
                        m_in.date.isValid() ? m_in.date.toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                                            : Dash()});
        // The title and the identity table form a single block, so they are placed together.
        Text(Heading(T("Fenno 设置报告", "Fenno settings report"), 1) + PairTable(rows));
    }

    void Master() {
        Section(T("主音量与限制", "Master volumes and limits"));
        struct Level {
            ParamAddress volume, on;
            const char *zh, *en;
        };
        // Each volume is paired with its on switch. A switch that is zero or missing appends the
        // muted note to the percentage.
        const Level levels[] = {{kMicVolume, kMicOn, "话筒音量", "Microphone volume"},
                                {kMusicVolume, kMusicOn, "音乐音量", "Music volume"},
                                {kEffectVolume, kEffectOn, "效果音量", "Effect volume"},
                                {kEchoVolume, kEchoOn, "回声音量", "Echo volume"},
                                {kReverbVolume, kReverbOn, "混响音量", "Reverb volume"}};
        std::vector<Row> rows;
        for (const Level& l : levels) {
            QString v = Percent(m_s, l.volume);
            if (!IsOn(m_s, l.on, Sense::NonZeroOn)) v += T("（静音）", " (muted)");
            rows.push_back({T(l.zh, l.en), v});
        }
        rows.push_back({T("最大低音延时", "Max bass delay"), Value(m_s, kMaxBassDelay, "ms")});
        rows.push_back({T("最大低音增益", "Max bass gain"), Percent(m_s, kMaxBassGain)});
        rows.push_back({T("超低自动衰减", "Auto SUB decay"),
                        OnOff(IsOn(m_s, kAutoSubDecayOn, Sense::NonZeroOn)) + QStringLiteral(", ") +
                            Percent(m_s, kAutoSubDecayLevel)});
        // Printed only when raw machine settings were supplied; Machine decodes the same data
        // again for its own table.
        if (m_in.machineSettings) {
            const MachineSettings ms = DecodeMachineSettings(*m_in.machineSettings);
            rows.push_back(
                {T("话筒最大音量", "Microphone maximum"), QString::number(ms.maxVolume[0])});
            rows.push_back({T("音乐最大音量", "Music maximum"), QString::number(ms.maxVolume[1])});
        }
        Text(PairTable(rows));
    }

    // On/off first, then threshold, ratio, attack and release through the eq_format helpers; the
    // ratio is converted to tenths before it is formatted.
    QString Compressor(const CompressorValues& c, bool on) const {
        return OnOff(on) + QStringLiteral(": ") + Q(FormatWholeDb(double(c.threshold))) +
               QStringLiteral(", ") + Q(FormatRatioTenths(RatioToTenths(double(c.ratio)))) +
               QStringLiteral(", ") + T("启动 ", "attack ") + Q(FormatWholeMs(double(c.attackMs))) +
               QStringLiteral(", ") + T("释放 ", "release ") +
               Q(FormatWholeMs(double(c.releaseMs)));
    }

    // The output crossover: bands 9..12 of the channel's EQ as one group.
    QString Crossover(int block) const {
        // listKind starts as the master band's type and goes to ClassifyGroup with the types of
        // bands 10, 11 and 12. Whatever it holds afterwards is the kind that gets printed.
        const EqRecord master = m_s.ReadEqBand(block, kGroupMasterBand);
        int listKind = master.type;
        const int cls =
            ClassifyGroup(master.type, m_s.ReadEqBand(block, 10).type,
                          m_s.ReadEqBand(block, 11).type, m_s.ReadEqBand(block, 12).type, listKind);
        // A flat group prints "none" with no frequency.
        if (cls == kCrossoverFlat) return T("无", "none");
        const QString at = QStringLiteral(" ") + Q(FormatFrequency(master.freqHz));
        // A class inside the caption table gets its caption before the kind and frequency; any
        // other class prints only kind and frequency.
        if (cls >= 0 && cls < int(kCrossoverCaptions.size()))
            return QString::fromUtf8(kCrossoverCaptions[size_t(cls)]) + QStringLiteral(" ") +
                   Q(KindName(listKind, m_in.language)) + at;
        return Q(KindName(listKind, m_in.language)) + at;
    }

    // One row per band of the block. Gain is a dash for kinds that carry none, and Q is a dash
    // only for bands that are switched off.
    void BandTable(int block, const QString& title) {
        std::vector<QStringList> rows;
        for (int b = 0; b < BandCount(block); ++b) {
            const EqRecord r = m_s.ReadEqBand(block, b);
            const bool gain = KindCarriesGain(r.type);
            rows.push_back({QString::number(b + 1), Q(KindName(r.type, m_in.language)),
                            Q(FormatFrequency(r.freqHz)),
                            gain ? Q(FormatGain(double(r.gainDb))) : Dash(),
                            r.type == kFilterOff ? Dash() : Q(FormatQ(double(r.q)))});
        }
        Text(Heading(title, 3) +
             GridTable({T("频段", "Band"), T("类型", "Kind"), T("频率", "Frequency"),
                        T("增益", "Gain"), QStringLiteral("Q")},
                       rows));
    }

    // The callback copies block and language but captures the store by reference. It runs only
    // when WriteSettingsReport paints, long after this method has returned.
    void EqCurve(int block) {
        const ParamStore& s = m_s;
        const int language = m_in.language;
        Picture(kReportEqGraphSize, [&s, block, language](QPainter& p, QSize size) {
            PaintReportEqGraph(p, size, s, block, language);
        });
    }

    void OutputChannel(int ch) {
        const OutputChannelAddresses a = OutputChannelParams(ch);
        // A channel without a role shows a dash both in its heading and in its Role row.
        const int role = ChannelRole(m_s, ch);
        const QString roleText =
            role == kNoRole ? Dash() : Q(std::string(RoleName(role, m_in.language)));
        // Output channel ch uses EQ block kFirstOutputBlock + ch for its main EQ and
        // kFirstAdvancedBlock + ch for its advanced EQ.
        const int block = kFirstOutputBlock + ch;
        Section(T("输出通道 ", "Output channel ") + QStringLiteral("CH%1  ").arg(ch + 1) +
                roleText);
        // The mute row reads a nonzero switch as sound on and prints "no". Phase is 180° only for
        // a negative stored value, so a missing row prints 0°. The delay and compressor switches
        // use ZeroOn, where a stored 0 means on.
        std::vector<Row> rows{
            {T("角色", "Role"), roleText},
            {T("静音", "Mute"),
             IsOn(m_s, a.mute, Sense::NonZeroOn) ? T("否", "no") : T("是", "muted")},
            {T("相位", "Phase"),
             HostAt(m_s, a.phase) < 0 ? QStringLiteral("180°") : QStringLiteral("0°")},
            {T("环绕音量", "Surround volume"), Percent(m_s, a.surroundVolume)},
            {T("直达电平", "Direct level"), Percent(m_s, a.directLevel)},
            {T("音乐电平", "Music level"), Percent(m_s, a.musicLevel)},
            {T("回声电平", "Echo level"), Percent(m_s, a.echoLevel)},
            {T("混响电平", "Reverb level"), Percent(m_s, a.reverbLevel)},
            {T("延时", "Delay"), OnOff(IsOn(m_s, a.delaySwitch, Sense::ZeroOn)) +
                                     QStringLiteral(", ") +
                                     Q(FormatDelayTenths(DelayToTenths(HostAt(m_s, a.delayTime))))},
            {T("延时方式", "Delay mode"), m_s.delayMode[size_t(ch)] == 0
                                              ? T("高频延时", "high-frequency delay")
                                              : T("通道延时", "channel delay")},
            {T("压缩器", "Compressor"),
             Compressor(StoredCompressor(m_s, ch), IsOn(m_s, a.compressorSwitch, Sense::ZeroOn))},
            {T("分频器", "Crossover"), Crossover(block)},
            {T("均衡", "EQ"),
             IsOn(m_s, a.eqBypass, Sense::NonZeroOn) ? T("旁通", "bypassed") : T("启用", "active")},
            {T("高级均衡", "Advanced EQ"), IsOn(m_s, a.advancedEqBypass, Sense::NonZeroOn)
                                               ? T("旁通", "bypassed")
                                               : T("启用", "active")},
        };
        // Order on paper: settings table, main EQ bands, main EQ curve, then the advanced EQ
        // bands, which get no curve.
        Text(PairTable(rows));
        BandTable(block, Q(EqBlockTitle(block, m_in.language)));
        EqCurve(block);
        const int advanced = kFirstAdvancedBlock + ch;
        // The Chinese title comes from the kEqBlocks table, and the English one is built here from
        // the channel number.
        BandTable(advanced, m_in.language == 0
                                ? QString::fromUtf8(kEqBlocks[size_t(advanced)].titleZh)
                                : QStringLiteral("CH%1 advanced EQ").arg(ch + 1));
    }

    void Microphones() {
        Section(T("话筒", "Microphones"));
        std::vector<QStringList> sockets;
        // Sockets are numbered from 1 through kMicSockets inclusive, and MicSocketParams takes
        // that 1-based number.
        for (int s = 1; s <= kMicSockets; ++s) {
            const MicSocketAddresses a = MicSocketParams(s);
            sockets.push_back({QString::number(s), Percent(m_s, a.volume), Value(m_s, a.noiseGate),
                               Percent(m_s, a.toChannelA), Percent(m_s, a.toChannelB)});
        }
        Text(GridTable({T("话筒插口", "Socket"), T("音量", "Volume"), T("噪声门", "Noise gate"),
                        T("至 A 通道", "To channel A"), T("至 B 通道", "To channel B")},
                       sockets));
        // Channel 0 is A and 1 is B, and c doubles as their EQ block index. Each heading and table
        // is kept with the band table that follows it.
        for (int c = 0; c < 2; ++c) {
            const MicChannelAddresses a = MicChannelParams(c);
            const QString name = T("话筒 ", "Microphone ") + QLatin1Char(c == 0 ? 'A' : 'B');
            Text(Heading(name, 3) +
                     PairTable({{T("均衡", "EQ"), IsOn(m_s, a.eqBypass, Sense::NonZeroOn)
                                                      ? T("旁通", "bypassed")
                                                      : T("启用", "active")},
                                {T("反馈抑制", "Feedback suppressor"),
                                 OnOff(IsOn(m_s, a.fbcOff, Sense::ZeroOn))},
                                {T("移频", "Frequency shift"),
                                 QString::number(m_s.fbcRate[size_t(c)]) + QStringLiteral(" Hz")},
                                {T("步进", "Step"), Value(m_s, a.fbcStep, "ms")}}),
                 true);
            BandTable(c, Q(EqBlockTitle(c, m_in.language)));
            EqCurve(c);
        }
    }

    void Music() {
        Section(T("音乐", "Music"));
        std::vector<Row> rows{
            {T("音量", "Volume"), Percent(m_s, kMusicVolume)},
            {T("开关", "On"), OnOff(IsOn(m_s, kMusicOn, Sense::NonZeroOn))},
            {T("噪声门", "Noise gate"), Value(m_s, kMusicNoiseGate)},
            {T("变调", "Pitch"), QString::asprintf("%+d", int(m_s.musicPitch))},
            {T("均衡", "EQ"), IsOn(m_s, kMusicEqBypass, Sense::NonZeroOn) ? T("旁通", "bypassed")
                                                                          : T("启用", "active")},
            {T("自动音量", "Automatic level"),
             Compressor(m_s.musicCompressor, IsOn(m_s, kAutoMusicLevelOff, Sense::ZeroOn))},
        };
        Text(PairTable(rows));
        BandTable(kMusicEqBlock, Q(EqBlockTitle(kMusicEqBlock, m_in.language)));
        EqCurve(kMusicEqBlock);
    }

    void RecordChannel() {
        const RecordChannelAddresses a = RecordChannelParams();
        Section(T("录音通道", "Record channel"));
        Text(PairTable({
            {T("电平", "Level"), Percent(m_s, a.recordLevel)},
            {T("直达电平", "Direct level"), Percent(m_s, a.directLevel)},
            {T("音乐电平", "Music level"), Percent(m_s, a.musicLevel)},
            {T("回声电平", "Echo level"), Percent(m_s, a.echoLevel)},
            {T("混响电平", "Reverb level"), Percent(m_s, a.reverbLevel)},
            {T("压缩器", "Compressor"), Compressor(m_s.compressor[size_t(kRecordChannel)],
                                                   IsOn(m_s, a.compressorSwitch, Sense::ZeroOn))},
        }));
        // The record channel gets a band table but no curve.
        BandTable(kRecordEqBlock, Q(EqBlockTitle(kRecordEqBlock, m_in.language)));
    }

    void Effects() {
        Section(T("效果", "Effects"));
        for (int u = 0; u < 2; ++u) {
            const EchoAddresses e = EchoParams(u);
            const QChar letter = QLatin1Char(u == 0 ? 'A' : 'B');
            Text(
                Heading(T("回声 ", "Echo ") + letter, 3) +
                    PairTable({{T("电平", "Level"), Percent(m_s, e.level)},
                               {T("均衡", "EQ"), IsOn(m_s, e.eqBypass, Sense::NonZeroOn)
                                                     ? T("旁通", "bypassed")
                                                     : T("启用", "active")},
                               {T("预延时", "Predelay"), Value(m_s, e.predelay, "ms")},
                               {T("右预延时", "Right predelay"), Value(m_s, e.rightPredelay, "ms")},
                               {T("时间", "Time"), Value(m_s, e.time, "ms")},
                               {T("右时间", "Right time"), Value(m_s, e.rightTime, "ms")},
                               {T("衰减", "Decay"), Percent(m_s, e.decay)},
                               {T("衰减 2", "Decay 2"), Percent(m_s, e.decay2)}}),
                true);
            // Echo A and B use EQ blocks 2 and 3, and reverb A and B below use blocks 4 and 5.
            BandTable(2 + u, Q(EqBlockTitle(2 + u, m_in.language)));
        }
        for (int u = 0; u < 2; ++u) {
            const ReverbAddresses r = ReverbParams(u);
            const QChar letter = QLatin1Char(u == 0 ? 'A' : 'B');
            Text(Heading(T("混响 ", "Reverb ") + letter, 3) +
                     PairTable({{T("电平", "Level"), Percent(m_s, r.level)},
                                {T("均衡", "EQ"), IsOn(m_s, r.eqBypass, Sense::NonZeroOn)
                                                      ? T("旁通", "bypassed")
                                                      : T("启用", "active")},
                                {T("预延时", "Predelay"), Value(m_s, r.predelay, "ms")},
                                {T("时间", "Time"), Value(m_s, r.time)}}),
                 true);
            BandTable(4 + u, Q(EqBlockTitle(4 + u, m_in.language)));
        }
        const ExciterAddresses x = ExciterParams();
        // The exciter's EQ switch is shown as on/off and read with NonZeroOn, where the other EQs
        // show bypassed or active.
        Text(Heading(T("激励器", "Exciter"), 3) +
             PairTable({{T("激励器", "Exciter"), OnOff(IsOn(m_s, x.exciterOn, Sense::NonZeroOn))},
                        {T("均衡", "EQ"), OnOff(IsOn(m_s, x.eqOn, Sense::NonZeroOn))},
                        {T("低频", "Low"), Value(m_s, x.lowFreq, "Hz") + QStringLiteral(", ") +
                                               Value(m_s, x.lowGain, "dB")},
                        {T("中频", "Middle"), Value(m_s, x.midFreq, "Hz") + QStringLiteral(", ") +
                                                  Value(m_s, x.midGain, "dB")},
                        {T("高频", "High"), Value(m_s, x.highFreq, "Hz") + QStringLiteral(", ") +
                                                Value(m_s, x.highGain, "dB")},
                        {T("谐波增益", "Harmonic gain"), Percent(m_s, x.harmonicGain)},
                        {T("和声", "Harmony"), Percent(m_s, x.harmony)},
                        {T("谐波混合", "Harmonic mix"), Percent(m_s, x.harmonicMix)},
                        {T("电平", "Level"), Percent(m_s, x.level)}}));
    }

    void Surround() {
        Section(T("环绕布局", "Surround layout"));
        // Point 0 is the listener, and points 1 to kSurroundPoints-1 map to source table entries 0
        // onwards. Every point is clamped into the clamped room before it is printed or used for
        // the distance level.
        const RoomSize room = ClampedRoom(m_s.surround);
        const auto& pos = m_s.surround.pos;
        const RoomPoint listener = ClampToRoom({pos[0][0], pos[0][1]}, room);
        std::vector<QStringList> rows;
        rows.push_back({Dash(), T("听音位置", "Listener"), FormatMetres(listener.x),
                        FormatMetres(listener.y), Dash()});
        for (int s = 1; s < kSurroundPoints; ++s) {
            const SurroundSource& src = kSurroundSourceTable[size_t(s - 1)];
            const RoomPoint p = ClampToRoom({pos[size_t(s)][0], pos[size_t(s)][1]}, room);
            rows.push_back({QString::number(s),
                            QString::fromUtf8(m_in.language == 0 ? src.captionZh : src.captionEn),
                            FormatMetres(p.x), FormatMetres(p.y),
                            QString::asprintf("%+.1f dB", double(DistanceLevel(listener, p)))});
        }
        // The room tables are kept with the next block, the room picture, whose size
        // ReportRoomSize derives from the store.
        Text(PairTable({{T("房间宽度", "Room width"), QStringLiteral("%1 m").arg(room.width)},
                        {T("房间长度", "Room length"), QStringLiteral("%1 m").arg(room.length)}}) +
                 GridTable({T("编号", "No."), T("位置", "Position"), QStringLiteral("X"),
                            QStringLiteral("Y"), T("距离电平", "Distance level")},
                           rows),
             true);
        const ParamStore& s = m_s;
        const int language = m_in.language;
        Picture(ReportRoomSize(s),
                [&s, language](QPainter& p, QSize size) { PaintReportRoom(p, size, s, language); });
    }

    void Inputs() {
        Section(T("输入", "Inputs"));
        // Without an identity a default DeviceInfo is used. A board code picks the board's input
        // layout, and otherwise the model's page template does.
        const DeviceInfo info = m_in.identity.value_or(DeviceInfo{});
        const InputLayout layout = HasInputBoard(info) ? BoardInputLayout(InputBoardCodeOf(info))
                                                       : ModelInputLayout(InputPageTemplate(info));
        // The row whose code equals the stored music input source is marked as selected; any other
        // row leaves that cell empty.
        const int selected = InputSourceCode(HostAt(m_s, kMusicInputSource));
        std::vector<QStringList> rows;
        for (const InputRow& r : layout.rows)
            rows.push_back({Q(r.caption), Percent(m_s, MusicSourceLevel(r.code)),
                            r.code == selected ? T("当前", "selected") : QString()});
        Text(GridTable({T("输入源", "Source"), T("电平", "Level"), QString()}, rows));
    }

    void Machine() {
        Section(T("机器设置", "Machine settings"));
        // Settings read from a file carry no machine settings, so this section is reduced to one
        // explanatory paragraph.
        if (!m_in.machineSettings) {
            Text(Esc(T("未知：设置来自文件，机器设置只在设备上。",
                       "Not known: the settings come from a file; machine settings live on the "
                       "device only.")));
            return;
        }
        const MachineSettings ms = DecodeMachineSettings(*m_in.machineSettings);
        // A start volume equal to kSettingsVolumeOff prints "not used" in place of a number.
        auto start = [&](int i) {
            return ms.startVolume[size_t(i)] == kSettingsVolumeOff
                       ? T("不使用", "not used")
                       : QString::number(ms.startVolume[size_t(i)]);
        };
        // 0 prints Auto, 1 up to kSettingsPowerOnModes-1 prints as stored (3 gives "M3", with no
        // +1 as for the source mode), and anything else prints a dash.
        const QString powerOn = ms.powerOnMode == 0 ? T("自动", "Auto")
                                : ms.powerOnMode < kSettingsPowerOnModes
                                    ? QStringLiteral("M%1").arg(ms.powerOnMode)
                                    : Dash();
        const char* const routesZh[] = {"输出至SL/SR", "输出至SBL/SBR", "输出至SL/SR和SBL/SBR"};
        const char* const routesEn[] = {"Route to SL/SR", "Route to SBL/SBR",
                                        "Route to SL/SR and SBL/SBR"};
        // The three route names are indexed only when the route lies in [0, kSettingsRouteCount);
        // any other value prints a dash.
        const QString route = ms.route >= 0 && ms.route < kSettingsRouteCount
                                  ? T(routesZh[ms.route], routesEn[ms.route])
                                  : Dash();
        Text(PairTable({
            {T("保存方式", "Save"),
             ms.saveMode == 0 ? T("随开关机保存", "By power") : T("随模式保存", "By mode")},
            {T("面板锁定", "Panel lock"), OnOff(ms.panelLock)},
            {T("话筒开机音量", "Microphone start volume"), start(0)},
            {T("音乐开机音量", "Music start volume"), start(1)},
            {T("话筒最大音量", "Microphone maximum"), QString::number(ms.maxVolume[0])},
            {T("音乐最大音量", "Music maximum"), QString::number(ms.maxVolume[1])},
            {T("开机模式", "Power-on mode"), powerOn},
            {T("HDMI输出口静音", "HDMI mute"), OnOff(ms.hdmiMute)},
            {T("环绕输出", "Surround routing"), route},
        }));
    }

    // References only: the builder copies nothing from the input.
    const ReportInput& m_in;
    const ParamStore& m_s;
    Tr T;
    std::vector<Block> m_blocks;
};

// Set as the default style sheet of every text block's document before its HTML is parsed.
QString StyleSheet() {
    return QStringLiteral("h1 { font-size: 16pt; color: #1c3a70; } "
                          "h2 { font-size: 12pt; color: #1c3a70; margin-top: 4px; } "
                          "h3 { font-size: 10pt; margin-top: 6px; margin-bottom: 2px; } "
                          "th { font-weight: bold; }");
}

} // namespace

// On any failure this returns with error set and ok left unset. On success it sets ok and the page
// count.
ReportResult WriteSettingsReport(const ReportInput& in, const QString& pdfPath) {
    ReportResult result;
    // QSaveFile writes to a temporary file and replaces pdfPath only at commit, so every early
    // return leaves an existing file untouched.
    QSaveFile file(pdfPath);
    if (!file.open(QIODevice::WriteOnly)) {
        result.error = file.errorString();
        return result;
    }
    QPdfWriter writer(&file);
    writer.setResolution(kResolution);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                                     QPageLayout::Millimeter));
    writer.setTitle(in.language == 0 ? QStringLiteral("Fenno 设置报告")
                                     : QStringLiteral("Fenno settings report"));
    writer.setCreator(QStringLiteral("Fenno"));

    // A4 minus 15 mm on each side is 180 × 267 mm, about 2126 × 3154 dots at 300 dpi. Removing the
    // ~66.7-dot footer leaves a body of about 3087 dots per page.
    const QRect paint = writer.pageLayout().paintRectPixels(kResolution);
    const double width = paint.width();
    const double pt = kResolution / 72.0;
    const double footer = kFooterPt * pt;
    const double body = paint.height() - footer;
    const double scale = kResolution / kScreenDpi;

    QFont font(QString::fromUtf8(kFontFamily));
    font.setPointSizeF(kBodyPoints);
    const std::vector<Block> blocks = ReportBuilder(in).Build();

    // Lay every text out on the writer itself, so measured and printed sizes agree.
    std::vector<std::unique_ptr<QTextDocument>> docs(blocks.size());
    std::vector<ReportBlockSize> sizes;
    for (size_t i = 0; i < blocks.size(); ++i) {
        const Block& b = blocks[i];
        double h = 0;
        // A picture's height is its logical height times 3.125; the EQ graph's 210 becomes 656.25
        // dots.
        if (b.paint) {
            h = b.picture.height() * scale;
        } else {
            auto doc = std::make_unique<QTextDocument>();
            // Laying the text out on the writer gives 300-dpi font metrics, so the measured height
            // is the printed one. With zero margin and the full paint width, the height is the
            // content alone.
            doc->documentLayout()->setPaintDevice(&writer);
            doc->setDefaultFont(font);
            doc->setDefaultStyleSheet(StyleSheet());
            doc->setDocumentMargin(0);
            doc->setHtml(b.html);
            doc->setTextWidth(width);
            h = doc->size().height();
            // Documents are kept at their block's index for drawing later; picture slots stay
            // null.
            docs[i] = std::move(doc);
        }
        sizes.push_back({h, b.keepWithNext});
    }
    // Body height and gap are both passed in dots, the unit of the measured heights.
    const ReportPages pages = PlaceBlocks(sizes, body, kGapPt * pt);

    QPainter p;
    // If painting cannot start, the file is never committed.
    if (!p.begin(&writer)) {
        result.error = QStringLiteral("cannot draw into %1").arg(pdfPath);
        return result;
    }
    const Tr T{in.language};
    QFont footerFont = font;
    footerFont.setPointSizeF(8);
    int page = 0;
    // The footer sits in the band below the body, with the page number centred and the title on
    // the left, both aligned to the bottom. It needs pageCount, which is why all placement happens
    // before any drawing.
    auto footerOf = [&](int n) {
        p.save();
        p.setFont(footerFont);
        p.setPen(QColor(0x60, 0x60, 0x60));
        const QString text =
            in.language == 0 ? QStringLiteral("第 %1 页，共 %2 页").arg(n + 1).arg(pages.pageCount)
                             : QStringLiteral("Page %1 of %2").arg(n + 1).arg(pages.pageCount);
        p.drawText(QRectF(0, body, width, footer), Qt::AlignHCenter | Qt::AlignBottom, text);
        p.drawText(QRectF(0, body, width, footer), Qt::AlignLeft | Qt::AlignBottom,
                   T("Fenno 设置报告", "Fenno settings report"));
        p.restore();
    };
    for (const BlockPlacement& piece : pages.pieces) {
        // Catches up page by page, giving each finished page its footer before starting the next
        // one.
        while (page < piece.page) {
            footerOf(page);
            if (!writer.newPage()) {
                result.error = QStringLiteral("cannot add a page to %1").arg(pdfPath);
                return result;
            }
            ++page;
        }
        const Block& b = blocks[size_t(piece.block)];
        p.save();
        // The translation puts the slice's top at piece.y, and the clip is given in the block's
        // own coordinates. A slice with sliceTop 3087 and y 0 shifts the block up 3087 dots and
        // shows only that part.
        p.translate(0, piece.y - piece.sliceTop);
        p.setClipRect(QRectF(0, piece.sliceTop, width, piece.sliceHeight));
        if (b.paint) {
            // The clip was set before scaling, so it stays in dots while the callback draws in
            // logical pixels. The callback draws the whole picture, and the clip keeps only this
            // slice.
            p.scale(scale, scale);
            b.paint(p, b.picture);
        } else {
            // Only the rectangle of this slice is drawn, in the document's own coordinates.
            docs[size_t(piece.block)]->drawContents(
                &p, QRectF(0, piece.sliceTop, width, piece.sliceHeight));
        }
        p.restore();
    }
    // The last page gets its footer here, because the loop adds footers only when it moves to a
    // new page.
    footerOf(page);
    if (!p.end()) {
        result.error = QStringLiteral("cannot finish %1").arg(pdfPath);
        return result;
    }
    // Only now does the finished PDF replace the file at pdfPath.
    if (!file.commit()) {
        result.error = file.errorString();
        return result;
    }
    result.ok = true;
    result.pages = pages.pageCount;
    return result;
}

} // namespace fenno
