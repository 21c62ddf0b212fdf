// WindowRegistry: the one table of every page and tool window, and the one place that opens,
// closes and destroys them.
//
// Pages live one at a time in the view's page area. Tool windows are made on first use and
// destroyed when closed; what they borrowed (a paused status poll) goes back with them, and
// their child windows go with them. Openers pass an argument that reaches the window
// (CRefreshable::OpenWith) when it is made or opened again, so nobody searches for a window.
#pragma once

#include "ui/page/window_ids.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace fenno {

class CViewPage;
class CVelkorv13View;

enum class WindowKind { Page, Tool };

struct WindowEntry {
    int id = 0;
    WindowKind kind = WindowKind::Tool;
    const char* zh = "";
    const char* en = "";
    // Makes the window; arg is what the opener asked for (kNoWindowArg when nothing).
    std::function<QWidget*(QWidget* parent, int arg)> make;
    // The status poll stays off while the window exists: its answers would mix with the
    // window's own traffic (remote keys, Z-Wave frames).
    bool pausesStatusPoll = false;
    // Shows device values: re-read after every synchronisation.
    bool showsDeviceValues = false;
    // Made for one link: destroyed when a new device arrives on USB.
    bool closedOnNewLink = false;
};

class WindowRegistry : public QObject {
    Q_OBJECT
  public:
    // Captions of a window in the current language, from the active table.
    using CaptionHook = std::function<void(QWidget* window, int id)>;
    using InfoHook = std::function<void(const QString& text, int ms)>;
    static constexpr int kNotAvailableMs = 2000;

    WindowRegistry(CVelkorv13View& view, QWidget* toolHost, QObject* parent = nullptr);
    ~WindowRegistry() override;

    void SetCaptionHook(CaptionHook hook) { m_captions = std::move(hook); }
    void SetInfoHook(InfoHook hook) { m_info = std::move(hook); }
    void SetLanguage(int language) { m_language = language; }

    // Adds or replaces the entry of entry.id; returns it for setting its flags.
    WindowEntry& Add(WindowEntry entry);
    // Opening one of the pair first destroys the other.
    void SetExclusive(int a, int b);
    const WindowEntry* Entry(int id) const;
    // Ids of one kind, ascending.
    std::vector<int> Ids(WindowKind kind) const;
    QString Caption(int id) const;

    // Makes the page, or gives the shown one the argument and refreshes it. An id without a
    // page is announced and the shown page stays. Returns the page shown afterwards.
    CViewPage* OpenPage(int id, int arg = kNoWindowArg);
    CViewPage* CurrentPage() const;

    // Makes the tool window if needed, centres it, captions, refreshes and shows it. Null (and
    // announced) when no window of that id is built into the program.
    QWidget* OpenTool(int id, int arg = kNoWindowArg);
    QWidget* FindTool(int id) const;
    // Destroys the window without asking it.
    void DestroyTool(int id);
    // Asks every shown window to close; false as soon as one refuses (unsaved edits kept).
    bool CloseShownTools();
    // Every existing tool window whose entry matches.
    std::vector<QWidget*> Tools(const std::function<bool(const WindowEntry&)>& which) const;
    void DestroyTools(const std::function<bool(const WindowEntry&)>& which);

    // Windows that exist now and keep the status poll paused.
    bool StatusPollPaused() const { return m_pollPauses > 0; }

  signals:
    void pageChanged();

  private:
    void Announce(int id, WindowKind kind);

    CVelkorv13View& m_view;
    QWidget* m_toolHost;
    CaptionHook m_captions;
    InfoHook m_info;
    int m_language = 0;
    std::map<int, WindowEntry> m_entries;
    std::map<int, QPointer<QWidget>> m_tools;
    std::vector<std::pair<int, int>> m_exclusive;
    int m_pollPauses = 0;
};

// Puts a window in the middle of another.
void CentreOn(QWidget* window, const QWidget* host);

} // namespace fenno
