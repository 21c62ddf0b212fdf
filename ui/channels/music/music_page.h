// CDialogMusic: the music and microphone page — microphone channels A and B with their socket
// routing, gates, volumes and feedback suppressor, the music channel, their EQs and live meters.
#pragma once

#include "protocol/param_address.h"
#include "ui/page/page.h"

#include <QColor>
#include <array>
#include <memory>
#include <string_view>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QRadioButton;
class QTimer;
class QVBoxLayout;

namespace fenno {

class CEffectEqBox;
class CEqEditorGroup;
class CGdipButton;
class CPeakMeterCtrl;
class CXBmpSlider;
class PageContext;

// Sub-pages: microphone channel A, microphone channel B, music.
inline constexpr int kMusicSubPages = 3;
inline constexpr int kSubPageMusic = 2;

struct MusicSubPageSpec {
    int eqBlock;
    ParamAddress eqBypass;
    QRgb listColour;
    QRgb curveColour;
};
inline constexpr std::array<MusicSubPageSpec, kMusicSubPages> kMusicSubPageSpecs{{
    {0, MicChannelParams(0).eqBypass, qRgb(0, 200, 255), qRgb(0, 200, 255)},
    {1, MicChannelParams(1).eqBypass, qRgb(0, 220, 0), qRgb(0, 220, 0)},
    {6, kMusicEqBypass, qRgb(255, 200, 0), qRgb(100, 100, 100)},
}};

// The decoder format the status block reports (low four bits of byte 7); empty above 8.
std::string_view DecoderFormatName(int index);

// Feedback suppressor: 1 is off, 2..8 a shift in Hz.
inline constexpr int kFbcMin = 1;
inline constexpr int kFbcMax = 8;

// What outlives one music page: the sub-page it reopens on. The view keeps one for the run.
struct MusicPageMemory {
    int subPage = 0;
};

// Every edit goes straight to the device through the context's setters; the page reads what it
// shows from the stores in RefreshFromStore and nowhere else.
class CDialogMusic : public CViewPage {
    Q_OBJECT
  public:
    static constexpr std::array<int, kMusicSubPages> kSubPageIds{1068, 1069, 1070};
    static constexpr std::array<int, 4> kGateSliderIds{1052, 1053, 1054, 1055};
    static constexpr std::array<int, 4> kVolumeSliderIds{1056, 1057, 1058, 1059};
    static constexpr std::array<int, 4> kGateValueIds{1152, 1154, 1156, 1158};
    static constexpr std::array<int, 4> kGateCaptionIds{1153, 1155, 1157, 1159};
    static constexpr std::array<int, 4> kVolumeValueIds{1160, 1162, 1164, 1166};
    static constexpr std::array<int, 4> kVolumeCaptionIds{1161, 1163, 1165, 1167};
    static constexpr std::array<int, 4> kSocketMeterIds{1170, 1171, 1172, 1173};
    static constexpr std::array<int, 2> kMusicMeterIds{1168, 1169};
    static constexpr int kRouteFirstId = 1190; // socket k: 1190 + 2(k-1) for A, the next for B
    static constexpr int kFbcSliderId = 1000;
    static constexpr int kFbcValueId = 1038;
    static constexpr int kEchoBoxId = 1143;
    static constexpr int kReverbBoxId = 1144;
    static constexpr int kFormatId = 1222;
    static constexpr int kMeterRange = 60;
    static constexpr int kMeterSegments = 15;
    static constexpr int kMeterDecayMs = 50;

    // Opens on the remembered sub-page when given a memory, else on microphone channel A.
    explicit CDialogMusic(PageContext& context, QWidget* parent = nullptr,
                          std::shared_ptr<MusicPageMemory> memory = {});
    ~CDialogMusic() override;

    int TemplateId() const override { return kMusicPage; }
    void RefreshFromStore() override;
    void ApplyLanguage(int language) override;
    bool SupportsEq() const override { return true; }
    bool EqBypass() const override;
    void ToggleEqBypass() override;
    void ResetEq() override;

    // Stores n (0..2), also in the memory, and refreshes.
    void SetSubPage(int n);
    int SubPage() const { return m_subPage; }

    // Opens the echo and reverb page on an effect unit (0/1 reverb A/B, 2/3 echo A/B).
    void OpenEffectUnit(int unit);

    CGdipButton* SubPageButton(int n) const { return m_subButtons[n]; }
    QLabel* SocketLabel(int s) const { return m_socketLabels[s]; }
    QRadioButton* RouteRadio(int s, int channel) const { return m_routes[s][channel]; }
    CXBmpSlider* GateSlider(int s) const { return m_gates[s]; }
    QLabel* GateValue(int s) const { return m_gateValues[s]; }
    CXBmpSlider* VolumeSlider(int s) const { return m_volumes[s]; }
    QLabel* VolumeValue(int s) const { return m_volumeValues[s]; }
    CPeakMeterCtrl* SocketMeter(int s) const { return m_socketMeters[s]; }
    CPeakMeterCtrl* MusicMeter(int i) const { return m_musicMeters[i]; }
    CXBmpSlider* FbcSlider() const { return m_fbc; }
    QLabel* FbcValue() const { return m_fbcValue; }
    CEffectEqBox* EchoBox() const { return m_echoBox; }
    CEffectEqBox* ReverbBox() const { return m_reverbBox; }
    QLabel* FormatText() const { return m_format; }
    CEqEditorGroup* EqGroup() const { return m_eq; }
    // How many times the meters were fed; a burst of level signals counts once.
    int MeterFeeds() const { return m_meterFeeds; }

  protected:
    void wheelEvent(QWheelEvent* event) override;

  private:
    QWidget* BuildSubPageBar();
    QWidget* BuildSockets();
    QWidget* BuildFbc();
    QWidget* BuildMusicMeters();
    QWidget* BuildPreviews();
    CXBmpSlider* MakeSocketSlider(int id, QWidget* parent);
    CPeakMeterCtrl* MakeMeter(int id, QWidget* parent);

    void EnsureEqGroup();
    void ApplyTexts();
    void RefreshSockets();
    void RefreshFbc();
    void RefreshPreviews();
    void ReloadEq();
    void FeedMeters();
    int MicChannel() const { return m_subPage == 1 ? 1 : 0; }
    double Host(ParamAddress a) const;

    void OnRoute(int socket, int channel);
    void OnGate(int socket, int pos);
    void OnVolume(int socket, int pos);
    void OnFbc(int pos);

    PageContext& m_context;
    std::shared_ptr<MusicPageMemory> m_memory;
    int m_subPage = 0;
    int m_language = 0;
    bool m_forwardingWheel = false;
    int m_meterFeeds = 0;
    QTimer* m_meterTimer = nullptr;
    QVBoxLayout* m_pageLayout = nullptr;
    int m_eqRows = 0;

    std::array<CGdipButton*, kMusicSubPages> m_subButtons{};
    QLabel* m_formatCaption = nullptr;
    QLabel* m_format = nullptr;
    QGroupBox* m_socketGroup = nullptr;
    std::array<QLabel*, 4> m_socketLabels{};
    std::array<QButtonGroup*, 4> m_routeGroups{};
    std::array<std::array<QRadioButton*, 2>, 4> m_routes{};
    std::array<QLabel*, 4> m_gateCaptions{};
    std::array<CXBmpSlider*, 4> m_gates{};
    std::array<QLabel*, 4> m_gateValues{};
    std::array<QLabel*, 4> m_volumeCaptions{};
    std::array<CXBmpSlider*, 4> m_volumes{};
    std::array<QLabel*, 4> m_volumeValues{};
    std::array<CPeakMeterCtrl*, 4> m_socketMeters{};
    QGroupBox* m_fbcGroup = nullptr;
    QLabel* m_fbcCaption = nullptr;
    CXBmpSlider* m_fbc = nullptr;
    QLabel* m_fbcValue = nullptr;
    QGroupBox* m_musicMeterGroup = nullptr;
    std::array<QLabel*, 2> m_musicMeterCaptions{};
    std::array<CPeakMeterCtrl*, 2> m_musicMeters{};
    CEffectEqBox* m_echoBox = nullptr;
    CEffectEqBox* m_reverbBox = nullptr;
    CEqEditorGroup* m_eq = nullptr;
};

} // namespace fenno
