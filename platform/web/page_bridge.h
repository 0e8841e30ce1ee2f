// platform/web/page_bridge.h — the page's side of the web backend, as the wasm calls it. Each
// function is JavaScript (page_bridge.js, linked into the program); the page script behind it draws
// the canvas, keeps the text screen, feeds the audio worklet and answers the viewer's keys.
#pragma once

#include <cstdint>

extern "C" {

// --- display ---
// The screen's mode: 1 mode 13h (the canvas shows), 0 text mode (the text screen shows).
void kalmoraPageVideoMode(int graphics);
// A 320 x 200 RGBA picture of a refresh, due on the page's clock at `dueMs` (performance.now;
// 0: at once). The page draws the newest (exact pacing) or blends the two nearest (blend).
void kalmoraPagePicture(const uint8_t* rgba, double dueMs);
// The study overlay as a width x height RGBA image (straight alpha), or none (width 0).
void kalmoraPageOverlay(const uint8_t* rgba, int width, int height);
// A picture taken at a capture time (tests): the page keeps what its canvas shows now.
void kalmoraPageCaptured(uint32_t timeMs, const char* displayHash);
// The viewer's asks: Escape (quit), Tab (the study overlay), Space (pause).
int kalmoraPageQuitAsked(void);
int kalmoraPageStudyShown(void);
int kalmoraPagePaused(void);

// --- text screen (UTF-8: the console turns code page 850 into it) ---
void kalmoraPageText(const char* utf8, int length);
void kalmoraPageClearScreen(void);
void kalmoraPageClearToEndOfLine(void);
void kalmoraPageCursor(int column, int row);

// --- sound: the audio worklet ---
// 0 when the page's audio output is there (the viewer chose music), else nonzero.
int kalmoraAudioOpen(void);
void kalmoraAudioClose(void);
// Interleaved stereo frames at 48000 Hz for the worklet's queue.
void kalmoraAudioPush(const int16_t* samples, int frames);
// Frames of this device the speakers have played, moving on with the page's clock between the
// worklet's reports (never past what was pushed).
double kalmoraAudioHeardFrame(void);

// --- the run ---
void kalmoraPageStatus(const char* text);  // a line for the page's status area ("" clears it)
void kalmoraPageEnded(int exitCode);
}
