// platform/web/page_bridge.js — the JavaScript behind platform/web/page_bridge.h, linked into the
// program. Each call goes to the object the host put in Module.page (the page script, or a test
// harness under node), so the program never knows which.
mergeInto(LibraryManager.library, {
  kalmoraPageVideoMode: function (graphics) { Module.page.videoMode(graphics !== 0); },
  kalmoraPagePicture: function (rgba, dueMs) { Module.page.picture(HEAPU8.subarray(rgba, rgba + 320 * 200 * 4), dueMs); },
  kalmoraPageOverlay: function (rgba, width, height) {
    Module.page.overlay(width > 0 ? HEAPU8.subarray(rgba, rgba + width * height * 4) : null, width, height);
  },
  kalmoraPageCaptured: function (timeMs, hash) { Module.page.captured(timeMs, UTF8ToString(hash)); },
  kalmoraPageQuitAsked: function () { return Module.page.quitAsked() ? 1 : 0; },
  kalmoraPageStudyShown: function () { return Module.page.studyShown() ? 1 : 0; },
  kalmoraPagePaused: function () { return Module.page.paused() ? 1 : 0; },
  kalmoraPageText: function (text, length) { Module.page.text(HEAPU8.slice(text, text + length)); },
  kalmoraPageClearScreen: function () { Module.page.clearScreen(); },
  kalmoraPageClearToEndOfLine: function () { Module.page.clearToEndOfLine(); },
  kalmoraPageCursor: function (column, row) { Module.page.cursor(column, row); },
  kalmoraAudioOpen: function () { return Module.page.audio && Module.page.audio.open() ? 0 : 1; },
  kalmoraAudioClose: function () { if (Module.page.audio) Module.page.audio.close(); },
  kalmoraAudioPush: function (samples, frames) {
    Module.page.audio.push(HEAP16.subarray(samples >> 1, (samples >> 1) + 2 * frames), frames);
  },
  kalmoraAudioHeardFrame: function () { return Module.page.audio ? Module.page.audio.heardFrame() : 0; },
  kalmoraPageStatus: function (text) { Module.page.status(UTF8ToString(text)); },
  kalmoraPageEnded: function (code) { Module.page.ended(code); },
});
