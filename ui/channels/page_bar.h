// COutputPageBar: the row of channel and page buttons shared by the output-section pages.
#pragma once

#include "ui/controls/page_widgets.h"

#include <QString>
#include <QWidget>
#include <array>

namespace fenno {

class CGdipButton;

// Template ids of the pages that carry the bar; the view opens pages by these numbers.
namespace pagebar {
inline constexpr int kDelayPage = 333;
inline constexpr int kSurroundPage = 334;
inline constexpr int kCompressorPage = 346;
inline constexpr int kOutputPage = 385;
inline constexpr int kRecordPage = 522;
} // namespace pagebar

// Control ids of the buttons for channels 0..7 (not in numeric order), then the page buttons.
inline constexpr std::array<int, 8> kChannelButtonIds{1069, 1072, 1070, 1071,
                                                      1076, 1077, 1078, 1079};
inline constexpr int kLocationButtonId = 1073;
inline constexpr int kPageButton1074Id = 1074;
inline constexpr int kPageButton1075Id = 1075;
inline constexpr int kPageBarButtonCount = 11;

// The channel (0..7) of a channel button id, else -1.
int ChannelOfButton(int id);

using BarCaption = BilingualText;

struct PageBarButton {
    int id;
    bool visible;
    BarCaption caption;
    int opens; // template id of the page the button asks for
};

// The pressed button follows the current channel (SetPressedChannel).
inline constexpr int kPressedIsChannel = -1;

// One page's bar: which buttons show, which one is pressed, and the three page buttons in the
// order they stand after the channel buttons.
struct PageBarSpec {
    int page;
    bool channelsVisible;
    int pressedId;
    std::array<PageBarButton, 3> pageButtons;
};

// The rows for the output, surround, record, compressor and delay pages.
const std::array<PageBarSpec, 5>& PageBarSpecs();
// The row of a page template; the output page's row for an unknown one.
const PageBarSpec& PageBarSpecFor(int pageTemplate);

// Image buttons (414 standard, 395 pressed, white text) that never change pages themselves:
// they ask the view through signals, and the page that opens marks its own button pressed.
class COutputPageBar : public QWidget {
    Q_OBJECT
  public:
    explicit COutputPageBar(int pageTemplate, QWidget* parent = nullptr);
    COutputPageBar(const PageBarSpec& spec, QWidget* parent = nullptr);

    const PageBarSpec& Spec() const { return m_spec; }

    // Shows the button of channel ch (0..7) pressed on a page whose pressed button is the
    // channel's; -1 (or any other value) shows none. Ignored on the other pages.
    void SetPressedChannel(int ch);
    int PressedChannel() const { return m_pressedChannel; }

    // Captions and accessible names; 0 Chinese, 1 English.
    void ApplyLanguage(int language);
    int Language() const { return m_language; }

    // nullptr for an id that is not on the bar.
    CGdipButton* Button(int id) const;

  signals:
    void ChannelRequested(int ch);
    void PageRequested(int pageTemplate);

  private:
    void Build();
    void ShowPressed();
    CGdipButton* MakeButton(int id);

    PageBarSpec m_spec;
    int m_language = 0;
    int m_pressedChannel = -1;
    std::array<CGdipButton*, kPageBarButtonCount> m_buttons{};
};

} // namespace fenno
