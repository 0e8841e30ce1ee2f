// platform/console.h — text mode 3 as the programs see it: keys read without echo, text printed
// at the cursor (code page 850 bytes), a known cursor position on the 80 x 25 screen, clearing the
// screen and clearing to the end of a line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Key codes: 0..255 are the bytes a DOS keyboard read returns for ordinary keys (Enter 13,
// Escape 27, Backspace 8); keys that only exist as terminal escape sequences (arrows, function
// keys, ...) arrive as one code from 256 up. EndOfInput: standard input ended (or was closed).
inline constexpr int KeyEnter = 13;
inline constexpr int KeyEscape = 27;
inline constexpr int KeyBackspace = 8;
inline constexpr int KeySpecial = 256;  // KeySpecial + n: the n-th recognised escape sequence
inline constexpr int EndOfInput = -1;

inline constexpr int TextColumns = 80;
inline constexpr int TextRows = 25;

class Console {
public:
    virtual ~Console() = default;

    // Blocks until a key arrives; EndOfInput when there will be none.
    virtual int readKey() = 0;

    void print(std::string_view cp850Text);
    void clearScreen();
    void clearToEndOfLine();
    void setCursor(int column, int row);
    int cursorColumn() const { return column_; }
    int cursorRow() const { return row_; }

protected:
    // What the concrete console does with each operation, after the cursor bookkeeping.
    virtual void emitText(std::string_view cp850Text) = 0;
    virtual void emitClearScreen() = 0;
    virtual void emitClearToEndOfLine() = 0;
    virtual void emitCursor(int column, int row) = 0;

private:
    int column_ = 0;
    int row_ = 0;
};

// The terminal of the process: standard input for keys (raw, without echo, while a key is read),
// standard output for text. When standard input is not a terminal, its bytes are the keys; when
// standard output is not a terminal, only the text itself is written (no control sequences).
class TerminalConsole final : public Console {
public:
    TerminalConsole();
    int readKey() override;

protected:
    void emitText(std::string_view cp850Text) override;
    void emitClearScreen() override;
    void emitClearToEndOfLine() override;
    void emitCursor(int column, int row) override;

private:
    int readByte(int timeoutMs);  // -1 on end of input, -2 on timeout
    bool inputIsTerminal_ = false;
    bool outputIsTerminal_ = false;
};

// A console for tests: keys from a script, output collected (text only; control operations are
// recorded as markers such as "<cls>", "<eol>", "<at 3,4>").
class ScriptedConsole final : public Console {
public:
    explicit ScriptedConsole(std::vector<int> keys = {}) : keys_(std::move(keys)) {}
    int readKey() override;
    void addKeys(std::string_view keys);
    const std::string& output() const { return output_; }
    // What was written since the screen was last cleared (all of it when it never was).
    std::string outputSinceClear() const { return output_.substr(sinceClear_); }

protected:
    void emitText(std::string_view t) override { output_ += t; }
    void emitClearScreen() override {
        output_ += "<cls>";
        sinceClear_ = output_.size();
    }
    void emitClearToEndOfLine() override { output_ += "<eol>"; }
    void emitCursor(int column, int row) override;

private:
    std::vector<int> keys_;
    size_t next_ = 0;
    std::string output_;
    size_t sinceClear_ = 0;
};

// Code page 850 text as UTF-8 (bytes below 80h are unchanged).
std::string cp850ToUtf8(std::string_view cp850Text);

// Why the terminal console's first write to standard output failed (an errno value, such as EPIPE
// when nobody reads it any more), or 0 when every write went through.
int standardOutputError();

}  // namespace platform
