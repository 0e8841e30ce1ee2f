/*
 * Forwards console output to the page's text screen, converting code page 850 text to UTF-8.
 */
#include "platform/web/page_console.h"

#include <string>

#include "platform/web/page_bridge.h"

namespace platform {

void PageConsole::emitText(std::string_view t) {
    const std::string utf8 = cp850ToUtf8(t);  // the page's text screen takes Unicode
    // The length counts UTF-8 bytes, not characters: é, one byte in code page 850, counts as two.
    kalmoraPageText(utf8.data(), int(utf8.size()));
}
void PageConsole::emitClearScreen() { kalmoraPageClearScreen(); }
void PageConsole::emitClearToEndOfLine() { kalmoraPageClearToEndOfLine(); }
void PageConsole::emitCursor(int column, int row) { kalmoraPageCursor(column, row); }

}  // namespace platform
