/*
 * Keeps a cursor position in step with printed text and hands each operation to a concrete
 * console. The terminal one converts text to UTF-8, writes it straight to the file descriptor and
 * turns raw input bytes into single key codes, gathering escape sequences with short timeouts. The
 * scripted one replays a key list and records its output. A failed write is remembered for the
 * whole process and does not stop the program.
 */
#include "platform/console.h"

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "platform/terminal_guard.h"

namespace platform {
namespace {

// The upper half of code page 850, as Unicode code points.
constexpr char16_t Cp850High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557,
    0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB,
    0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, 0x00DE, 0x00DA, 0x00DB, 0x00D9,
    0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0};

// One to three bytes cover everything up to FFFF, which is all the table above can hold. Byte C4h
// maps to 2500h and becomes E2 94 80.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Escape sequences of common terminals, each delivered as one key code KeySpecial + position.
constexpr std::string_view EscapeSequences[] = {
    "[A", "[B", "[C", "[D", "[H", "[F", "OA", "OB", "OC", "OD", "OH", "OF", "OP", "OQ", "OR", "OS",
    "[1~", "[2~", "[3~", "[4~", "[5~", "[6~", "[15~", "[17~", "[18~", "[19~", "[20~", "[21~", "[23~", "[24~"};

std::atomic<int> outputError{0};

// The program's text goes on whatever happens to it; the launcher says at the end that it was lost.
void writeAll(std::string_view bytes) {
    while (!bytes.empty()) {
        // A write may take only part of the bytes; the loop goes on with the rest.
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            int none = 0;
            // The exchange succeeds only while the value is still 0, so the first error is kept
            // and later ones do not replace it.
            outputError.compare_exchange_strong(none, errno);
            return;
        }
        bytes.remove_prefix(size_t(n));
    }
}

}  // namespace

int standardOutputError() { return outputError.load(); }

std::string cp850ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Where char is signed, bytes from 80h up would be negative and index outside the table
        // without this cast.
        const auto b = static_cast<unsigned char>(ch);
        appendUtf8(out, b < 0x80 ? char32_t(b) : char32_t(Cp850High[b - 0x80]));
    }
    return out;
}

// The position wraps as soon as the last column is filled: 80 characters from column 0 leave the
// cursor at column 0 of the next row, and a newline after them moves down one more.
void Console::print(std::string_view text) {
    emitText(text);
    for (char ch : text) {
        if (ch == '\n') {
            column_ = 0;
            ++row_;
        } else if (ch == '\r') {
            column_ = 0;
        } else if (++column_ >= TextColumns) {
            column_ = 0;
            ++row_;
        }
        if (row_ >= TextRows) row_ = TextRows - 1;  // the screen scrolls up
    }
}

void Console::clearScreen() {
    emitClearScreen();
    column_ = row_ = 0;
}

void Console::clearToEndOfLine() { emitClearToEndOfLine(); }

// Positions off the screen are clamped before they are stored and sent on, so (100, -1) becomes
// (79, 0).
void Console::setCursor(int column, int row) {
    column_ = column < 0 ? 0 : column >= TextColumns ? TextColumns - 1 : column;
    row_ = row < 0 ? 0 : row >= TextRows ? TextRows - 1 : row;
    emitCursor(column_, row_);
}

TerminalConsole::TerminalConsole()
    : inputIsTerminal_(::isatty(STDIN_FILENO) != 0), outputIsTerminal_(::isatty(STDOUT_FILENO) != 0) {}

// A negative timeout waits without limit, but in slices of 200 ms so that throwIfInterrupted is
// called regularly. A signal during poll or read starts the round again.
int TerminalConsole::readByte(int timeoutMs) {
    for (;;) {
        throwIfInterrupted();
        pollfd p{STDIN_FILENO, POLLIN, 0};
        const int ready = ::poll(&p, 1, timeoutMs < 0 ? 200 : timeoutMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) {
            if (timeoutMs >= 0) return -2;
            continue;  // wake up now and then to notice an interrupt
        }
        unsigned char b = 0;
        const ssize_t n = ::read(STDIN_FILENO, &b, 1);
        if (n == 1) return b;
        if (n < 0 && errno == EINTR) continue;
        return -1;
    }
}

int TerminalConsole::readKey() {
    // Text printed through stdio must be visible before the wait for a key, and writeAll does not
    // go through that buffer.
    std::fflush(stdout);
    RawInputScope raw;  // no echo, no line buffering, only while a key is read
    const int b = readByte(-1);
    if (b < 0) return EndOfInput;
    if (b == '\n' || b == '\r') return KeyEnter;
    if (b == 127) return KeyBackspace;
    // When input does not come from a terminal, an Escape byte is a key of its own and the bytes
    // after it are read as separate keys.
    if (b != KeyEscape || !inputIsTerminal_) return b;

    // A lone Escape, or the start of a sequence that arrives within a few milliseconds.
    std::string seq;
    for (;;) {
        const int next = readByte(seq.empty() ? 25 : 10);
        if (next < 0) break;
        seq += char(next);
        for (size_t i = 0; i < std::size(EscapeSequences); ++i) {
            // No listed sequence is the beginning of another, so the first match is final. "[A"
            // gives 256 and "OP", at position 12, gives 268.
            if (seq == EscapeSequences[i]) return KeySpecial + int(i);
        }
        const char last = seq.back();
        // A letter or tilde ends a sequence, but not as its first byte, because "O" also starts
        // "OP". Reading "[1;5A" to its end gives 286, the one code for all unknown sequences, and
        // leaves no stray bytes to pass as keys.
        if (seq.size() > 1 && ((last >= 'A' && last <= 'Z') || (last >= 'a' && last <= 'z') || last == '~')) {
            return KeySpecial + int(std::size(EscapeSequences));  // an unknown sequence, still one key
        }
        if (seq.size() > 8) break;
    }
    return seq.empty() ? KeyEscape : KeySpecial + int(std::size(EscapeSequences));
}

void TerminalConsole::emitText(std::string_view text) {
    std::string out = cp850ToUtf8(text);
    if (outputIsTerminal_) {
        // The terminal may be raw while a key is read: keep new lines going back to column 0.
        std::string cooked;
        for (char ch : out) {
            if (ch == '\n') cooked += '\r';
            cooked += ch;
        }
        out.swap(cooked);
    }
    writeAll(out);
}

void TerminalConsole::emitClearScreen() {
    if (outputIsTerminal_) writeAll("\x1b[H\x1b[2J");
}

void TerminalConsole::emitClearToEndOfLine() {
    if (outputIsTerminal_) writeAll("\x1b[K");
}

void TerminalConsole::emitCursor(int column, int row) {
    if (!outputIsTerminal_) return;
    char buf[32];
    // The terminal counts from 1 and takes the row first: column 3, row 4 is sent as 5;4.
    std::snprintf(buf, sizeof buf, "\x1b[%d;%dH", row + 1, column + 1);
    writeAll(buf);
}

// A used-up script keeps answering EndOfInput until addKeys appends more.
int ScriptedConsole::readKey() { return next_ < keys_.size() ? keys_[next_++] : EndOfInput; }

void ScriptedConsole::addKeys(std::string_view keys) {
    // The cast keeps bytes from 80h up positive; a signed FFh would otherwise equal EndOfInput.
    for (char ch : keys) keys_.push_back(static_cast<unsigned char>(ch));
}

void ScriptedConsole::emitCursor(int column, int row) {
    output_ += "<at " + std::to_string(column) + "," + std::to_string(row) + ">";
}

}  // namespace platform
