#include "app/window_registry.h"

#include "app/main_view.h"
#include "app/ui_text.h"
#include "ui/controls/page_widgets.h"
#include "ui/page/page.h"

namespace fenno {
namespace {

// Held by a tool window that pauses the status poll; going with the window gives the poll back,
// whichever way the window ends (closed, destroyed for a new link, program exit).
class StatusPollPause : public QObject {
  public:
    StatusPollPause(int& pauses, QObject* window) : QObject(window), m_pauses(pauses) {
        ++m_pauses;
    }
    ~StatusPollPause() override { --m_pauses; }

  private:
    int& m_pauses;
};

} // namespace

WindowRegistry::WindowRegistry(CVelkorv13View& view, QWidget* toolHost, QObject* parent)
    : QObject(parent), m_view(view), m_toolHost(toolHost) {}

WindowRegistry::~WindowRegistry() {
    // Windows still open hold pause guards that point back here.
    for (auto& [id, w] : m_tools)
        delete w.data();
}

WindowEntry& WindowRegistry::Add(WindowEntry entry) {
    const int id = entry.id;
    return m_entries[id] = std::move(entry);
}

void WindowRegistry::SetExclusive(int a, int b) {
    m_exclusive.emplace_back(a, b);
}

const WindowEntry* WindowRegistry::Entry(int id) const {
    auto it = m_entries.find(id);
    return it == m_entries.end() ? nullptr : &it->second;
}

std::vector<int> WindowRegistry::Ids(WindowKind kind) const {
    std::vector<int> ids;
    for (const auto& [id, e] : m_entries)
        if (e.kind == kind && e.make) ids.push_back(id);
    return ids;
}

QString WindowRegistry::Caption(int id) const {
    const WindowEntry* e = Entry(id);
    return e ? PickText(m_language, e->zh, e->en) : QString::number(id);
}

void WindowRegistry::Announce(int id, WindowKind kind) {
    if (!m_info) return;
    const QString text =
        kind == WindowKind::Page
            ? PickText(m_language, "“%1”页面尚未提供", "\"%1\" is not available yet")
            : PickText(m_language, "“%1”窗口尚未提供", "\"%1\" is not available yet");
    m_info(text.arg(Caption(id)), kNotAvailableMs);
}

// ---- pages ----

CViewPage* WindowRegistry::CurrentPage() const {
    return m_view.CurrentPage();
}

CViewPage* WindowRegistry::OpenPage(int id, int arg) {
    CViewPage* shown = m_view.CurrentPage();
    if (shown && shown->TemplateId() == id) {
        if (arg != kNoWindowArg) shown->OpenWith(arg);
        shown->RefreshFromStore();
        emit pageChanged();
        return shown;
    }
    const WindowEntry* e = Entry(id);
    auto* page = e && e->kind == WindowKind::Page && e->make
                     ? qobject_cast<CViewPage*>(e->make(&m_view, arg))
                     : nullptr;
    if (!page) {
        // A page this program does not have must not empty the area.
        Announce(id, WindowKind::Page);
        emit pageChanged();
        return shown;
    }
    page->ApplyLanguage(m_language);
    if (arg != kNoWindowArg) page->OpenWith(arg);
    m_view.SetPage(page);
    emit pageChanged();
    return page;
}

// ---- tool windows ----

QWidget* WindowRegistry::FindTool(int id) const {
    auto it = m_tools.find(id);
    return it == m_tools.end() ? nullptr : it->second.data();
}

QWidget* WindowRegistry::OpenTool(int id, int arg) {
    for (auto [a, b] : m_exclusive) {
        if (a == id) DestroyTool(b);
        if (b == id) DestroyTool(a);
    }
    QWidget* w = FindTool(id);
    if (!w) {
        const WindowEntry* e = Entry(id);
        w = e && e->kind == WindowKind::Tool && e->make ? e->make(m_toolHost, arg) : nullptr;
        if (!w) {
            Announce(id, WindowKind::Tool);
            return nullptr;
        }
        // A tool window is a window of its own above the main window, never a child in it.
        if (!w->isWindow()) w->setWindowFlags(w->windowFlags() | Qt::Dialog);
        w->setAttribute(Qt::WA_DeleteOnClose);
        if (e->pausesStatusPoll) new StatusPollPause(m_pollPauses, w);
        m_tools[id] = w;
        connect(w, &QObject::destroyed, this, [this, id] {
            auto it = m_tools.find(id);
            if (it != m_tools.end() && !it->second) m_tools.erase(it);
        });
    } else if (arg != kNoWindowArg) {
        if (auto* r = dynamic_cast<CRefreshable*>(w)) r->OpenWith(arg);
    }
    if (m_captions) m_captions(w, id);
    if (auto* r = dynamic_cast<CRefreshable*>(w)) r->RefreshFromStore();
    CentreOn(w, m_toolHost);
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

void WindowRegistry::DestroyTool(int id) {
    // The request may come from inside the window's own handlers (a window that closes its
    // partner, or itself): it goes from the registry now and from memory afterwards.
    if (QWidget* w = FindTool(id)) {
        w->hide();
        w->deleteLater();
    }
    m_tools.erase(id);
}

bool WindowRegistry::CloseShownTools() {
    std::vector<QPointer<QWidget>> shown;
    for (const auto& [id, w] : m_tools)
        if (w && w->isVisible()) shown.push_back(w);
    for (const QPointer<QWidget>& w : shown)
        if (w && !w->close()) return false;
    return true;
}

std::vector<QWidget*>
WindowRegistry::Tools(const std::function<bool(const WindowEntry&)>& which) const {
    std::vector<QWidget*> out;
    for (const auto& [id, w] : m_tools) {
        const WindowEntry* e = Entry(id);
        if (w && e && which(*e)) out.push_back(w);
    }
    return out;
}

void WindowRegistry::DestroyTools(const std::function<bool(const WindowEntry&)>& which) {
    std::vector<int> ids;
    for (const auto& [id, w] : m_tools)
        if (const WindowEntry* e = Entry(id); e && which(*e)) ids.push_back(id);
    for (int id : ids)
        DestroyTool(id);
}

void CentreOn(QWidget* window, const QWidget* host) {
    if (!host) return;
    QSize size = window->size().expandedTo(window->sizeHint());
    QPoint centre = host->mapToGlobal(host->rect().center());
    window->move(centre - QPoint(size.width() / 2, size.height() / 2));
}

} // namespace fenno
