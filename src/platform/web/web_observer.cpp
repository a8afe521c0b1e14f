/*
 * Forwards finished ticks and session blocks to the page, returning the journal's answer.
 */
#include "platform/web/web_observer.h"

#include "platform/web/page_bridge.h"

namespace zerath {

void WebObserver::tickDone(int32_t run, int32_t tick) { page::tickDone(run, tick); }
bool WebSessionStore::keep(std::string_view block) { return page::keepInJournal(block); }

}  // namespace zerath
