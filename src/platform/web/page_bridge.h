#pragma once
// The page around the program: the calls into the page's script
// (web/page.js, reached as Module.page).  Only src/platform/web uses them.
//
// Calls marked "suspends" return to the browser until the page wakes the
// program again (Asyncify); the page wakes every one of them at once while
// it is going away, so that the program can end and save its results.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/colour_frame.h"
#include "platform/keyboard.h"

namespace zerath::page {

// The program's picture: where its pixels are (640 x 480 words, the bytes
// R, G, B, A of the canvas's ImageData), the rectangles that changed since
// the page last painted (`count` bands of top, bottom, left, right, empty
// when right < left; the page empties them as it paints them), and the
// raster's version.  When the version is new the page paints it in this
// call, or, within a frame of the display of its last paint, with the next
// picture (or a little later when none comes).
void showFrame(const uint32_t* pixels, ChangedBand* changed, int count, uint64_t version);
// Graphics mode (the canvas) and text mode (the console).
bool openCanvas();
void closeCanvas();

// The keys the page has queued, as the program's codes.
bool keyWaiting();
int takeKey();
// Suspends until a key is queued (or the page goes).
void waitForKey();
// A blocking key read begins, waiting for these keys (the page's keypad
// shows them; the test hook counts the reads).
void keyWaitBegins(KeyWanted wanted);
void keyWaitEnds();
// A line of the words the sky shows, for the page's live region.
void say(std::string_view line);

// True once the page is going away (closed, reloaded) or the program was
// asked to end: the program's way out is the quit path.
bool quitting();

void tone(int hz);  // 0: silence

// False while the page is hidden, or once its timers woke the program far
// too late (a page the browser throttles); asking clears the latter.
bool shown();

void consoleClear();
void consoleWrite(std::string_view text);
// Suspends until a line was typed on the page console; nothing when no line
// will come.
std::optional<std::string> consoleReadLine();
// Suspends until any key.
void consoleWaitKey();

// Milliseconds on the page's monotonic clock (performance.now()).
double nowMillis();
// Suspends until the monotonic clock reaches the deadline.
void sleepUntil(double deadlineMillis);
// Suspends for as short as the browser allows: lets it paint and deliver events.
void yieldToBrowser();
// The browser's local date and time: year, month, day, hour, minute, second, hundredths.
void localTime(int out[7]);

// Whether the page address asks to follow a class (?follow=1): the page then
// has the program compute the trainer's runs, and no menu starts.
bool followRequested();
// The ?seed= of the page address, when there is one.
std::optional<std::string> seedText();
// The session's results block as it would be written now, kept by the page
// at once in its journal (localStorage) and in the browser's database, which
// suspends until the database has it on disk (or 2 s have passed, or it
// refused: then the page says so).  False when neither kept it.
bool keepInJournal(std::string_view block);
// Suspends until the browser's storage has appended the block to the named
// results file, or refused it (full, refused, no answer in time: then the
// page offers the block as a download).  "" when stored, else why not.
std::string storeBlock(std::string_view name, std::string_view block);
// Suspends until the page has stored a detailed record in the file of
// that name, which leaves the session's name and journal alone; "" when
// stored, else why not.
std::string storeRecord(std::string_view name, std::string_view record);
// The tick observer of the test hook: suspends while the page holds the
// program at this tick.
void tickDone(int32_t run, int32_t tick);
// The test hook's record of a tick a follower showed, without the hold: the
// follower runs inside a call from the page's script, which cannot be
// suspended under it.
void tickShown(int32_t run, int32_t tick);
// The program has ended with this status.
void programEnded(int status);

}  // namespace zerath::page
