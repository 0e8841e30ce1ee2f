// platform/web/page_console.h — text mode 3 in the web page: the text goes to the page's text screen
// (80 x 25; the code page 850 bytes as the characters they stand for), and the keys are the answers
// the page gave before the show (the sound choice), after which the input has ended and the setup
// takes its defaults.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/web/page_bridge.h"

namespace platform {

class PageConsole final : public Console {
public:
    explicit PageConsole(std::vector<int> keys) : keys_(std::move(keys)) {}
    int readKey() override { return next_ < keys_.size() ? keys_[next_++] : EndOfInput; }

protected:
    void emitText(std::string_view cp850Text) override {
        const std::string utf8 = cp850ToUtf8(cp850Text);  // the page's text screen takes Unicode
        kalmoraPageText(utf8.data(), int(utf8.size()));
    }
    void emitClearScreen() override { kalmoraPageClearScreen(); }
    void emitClearToEndOfLine() override { kalmoraPageClearToEndOfLine(); }
    void emitCursor(int column, int row) override { kalmoraPageCursor(column, row); }

private:
    std::vector<int> keys_;
    size_t next_ = 0;
};

}  // namespace platform
