/*
 * Hands each console call straight to the page bridge and keeps no state of its own between calls.
 */
#include "platform/web/web_console.h"

#include "platform/web/page_bridge.h"

namespace zerath {

void WebConsole::clear() { page::consoleClear(); }
void WebConsole::write(std::string_view text) { page::consoleWrite(text); }
std::optional<std::string> WebConsole::readLine() { return page::consoleReadLine(); }
void WebConsole::waitKey() { page::consoleWaitKey(); }

}  // namespace zerath
