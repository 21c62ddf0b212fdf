// OpenPagesFromBar: what the output-section bar's buttons do on the pages other than the output
// page itself — a channel button opens the output page on that channel, a page button its page.
#pragma once

#include "ui/channels/page_bar.h"
#include "ui/page/page.h"
#include "ui/page/page_context.h"

#include <QObject>

namespace fenno {

// `receiver` is the page: the connections end with it.
inline void OpenPagesFromBar(COutputPageBar* bar, PageContext& context, QObject* receiver) {
    QObject::connect(bar, &COutputPageBar::ChannelRequested, receiver, [&context](int ch) {
        context.SetOutputChannel(ch);
        context.OpenPage(kOutputPage);
    });
    QObject::connect(bar, &COutputPageBar::PageRequested, receiver,
                     [&context](int page) { context.OpenPage(page); });
}

} // namespace fenno
