#pragma once
// Screen, text, time, file and conversion services of the DOS PC the shell
// runs on. Every operation checks on entry for a due minute event and for
// Ctrl+Break; failures raise FatalFailure with the caller's location.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/failure.h"

// --- Screen and drawing ---------------------------------------------------

enum class ScreenMode {
    TextMode,           // 80 x 25 text
    GraphicsMode,       // 640 x 480, 16 colours, 80 x 30 text grid of 8 x 16 cells
    LowResolutionMode,  // 320 x 200, 4 colours; only passed through
};

// Nothing happens when the display is already in `mode`; otherwise the
// screen is cleared, the cursor goes to row 1 column 1 and the text colour
// to the mode's default.
void SetScreenMode(ScreenMode mode, Where where = Where::current());
void ClearScreen(Where where = Where::current());
// A line including both end points. With a pattern, pixel k from the first
// point drawn is painted when bit 15 - (k mod 16) is 1; the points are
// exchanged only when x1 > x2.
void DrawLine(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::int16_t colour,
              Where where = Where::current());
void DrawLine(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::int16_t colour,
              std::int16_t pattern, Where where = Where::current());
void FillBox(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::int16_t colour,
             Where where = Where::current());
// Without a border colour the fill colour itself is the border.
void FloodFill(std::int16_t x, std::int16_t y, std::int16_t colour, Where where = Where::current());
void FloodFill(std::int16_t x, std::int16_t y, std::int16_t colour, std::int16_t border,
               Where where = Where::current());

// --- Text output and input --------------------------------------------------

enum class LineEnd { No, Yes };

void SetTextColour(std::int16_t colour, Where where = Where::current());
void SetTextCursor(std::int16_t row, std::int16_t column, Where where = Where::current());
void PrintText(const std::string& text, LineEnd lineEnd, Where where = Where::current());
void PrintNumber(std::int16_t number, LineEnd lineEnd, Where where = Where::current());
std::string InputText(const std::string& prompt, Where where = Where::current());

// --- Time -------------------------------------------------------------------

// "hh:mm:ss", 24-hour clock.
std::string TimeOfDay(Where where = Where::current());
// Seconds since midnight to hundredths, moving at the clock's 18.2 ticks a
// second; 0 again at midnight.
float SecondsSinceMidnight(Where where = Where::current());

// --- Files ------------------------------------------------------------------

enum class FileMode {
    ForReading,  // text; the file must exist
    ForWriting,  // text; created, or emptied when it exists
    Record,      // fixed-length records numbered from 1
    Binary,      // bytes numbered from 1
};

void OpenFile(const std::string& name, std::int16_t fileNumber, FileMode mode, std::int16_t recordLength = 0,
              Where where = Where::current());
void CloseFile(std::int16_t fileNumber, Where where = Where::current());
void CloseFile(Where where = Where::current());  // every open file
std::string ReadLine(std::int16_t fileNumber, Where where = Where::current());
void WriteLine(std::int16_t fileNumber, const std::string& text, Where where = Where::current());
bool AtEndOfFile(std::int16_t fileNumber, Where where = Where::current());
std::string ReadBytes(std::int16_t fileNumber, std::int16_t count, Where where = Where::current());
std::string ReadRecord(std::int16_t fileNumber, std::int32_t recordNumber, std::int16_t count,
                       Where where = Where::current());
void SeekFile(std::int16_t fileNumber, std::int32_t position, Where where = Where::current());
std::int32_t FilePosition(std::int16_t fileNumber, Where where = Where::current());
std::int16_t FreeFileNumber(Where where = Where::current());

// Whole files by name. FileKindOf tells what the name is: an ordinary file
// (through links), something else that exists (a folder, a FIFO, a
// device), or nothing; a name that leads nowhere (a missing folder, a
// malformed name, an unmapped drive) is nothing. ReplaceFile makes `target` a
// copy of `source` in one step: the copy is written beside the target and
// renamed over it, so the target is either the old file or the whole new
// one, never a part. "File not found" for a missing source.
enum class FileKind { None, Ordinary, Other };
FileKind FileKindOf(const std::string& name, Where where = Where::current());
void ReplaceFile(const std::string& source, const std::string& target, Where where = Where::current());

// FolderExists is true when the name is an existing directory. A folder
// whose files cannot be changed (a read-only drive, a folder the host does
// not let the program write) is not writable; nor is one that does not exist.
bool FolderExists(const std::string& name, Where where = Where::current());
bool FolderWritable(const std::string& name, Where where = Where::current());

// The whole new text of one file, for ReplaceFiles.
struct FileText {
    std::string name;
    std::string text;
};
// Gives every file its new text in one step, all files in one folder: a
// stop at any moment (a kill, a full disk, the machine switched off) leaves
// all of them with their old text or all with the new one. Returns the
// failure when the files could not be written, and then every file is as
// it was; it raises a failure only when the change was made but could not
// be finished, which the next FinishReplacingFiles on the folder does. An
// earlier change whose journal stays (refused, unreadable) refuses this one.
std::optional<Failure> ReplaceFiles(const std::vector<FileText>& files, Where where = Where::current());
// Finishes a change of ReplaceFiles in the folder that a stop cut short,
// to the new texts when it had gone far enough to count, else back to the
// old ones. Nothing to do for a folder without such a change, or none at all.
// A change that cannot be finished (its journal refused or unreadable, the
// folder read-only) raises nothing: it is said once on the terminal and the
// folder's files stay as they are.
void FinishReplacingFiles(const std::string& folder, Where where = Where::current());

// --- Program end -------------------------------------------------------------

// Closes every open file and returns to the operating system.
[[noreturn]] void EndProgram(Where where = Where::current());
// Ends the program in the same way after a failure that the shell has shown
// on its own screen: the message also goes to standard error as one line
// ("tessarin: " and the message), and the exit status is 1. In a window the
// screen stays until a key, a click or five seconds, for the message to be
// read.
[[noreturn]] void EndProgramAfterFailure(const std::string& message, Where where = Where::current());
// The same for a failure that concerns a file: the line on standard error
// also names the file's DOS path and host path.
[[noreturn]] void EndProgramAfterFileFailure(const std::string& message, const std::string& dosPath,
                                             Where where = Where::current());

// --- Conversions --------------------------------------------------------------

// " 7", "-3": a blank in front of a non-negative number.
std::string NumberToText(std::int16_t number);
// The number at the start of the text ("&H" for hexadecimal); 0 for none.
double TextToNumber(const std::string& text);
// A real stored in an integer: rounded to the nearest, a half to the even
// neighbour; outside 16 bits "Overflow".
std::int16_t ToInteger(double value, Where where = Where::current());
// A 16-bit result of integer arithmetic; outside 16 bits "Overflow".
std::int16_t CheckedInteger(long value, Where where = Where::current());
std::string UpperCase(const std::string& text);
// 1-based position of `needle` in `text`, 0 when it does not occur.
std::int16_t FindText(const std::string& text, const std::string& needle);

// --- Fatal failures ---------------------------------------------------------------

// Writes the report of a failure: the message and where it happened on a new
// line at the text cursor, "Hit any key to return to system" on the next,
// then waits for a key (keys typed before are discarded). Returns the exit
// status the program ends with.
int ReportFatalFailure(const FatalFailure& failure);
// The report's line on standard error: "tessarin: ", the message, where it
// happened and, for a file, its DOS path and host path, e.g.
// "tessarin: File not found in LoadSettings: C:\TESSARIN\tessarin.ini (/home/a/drive-c/TESSARIN/tessarin.ini)".
std::string StandardErrorLine(const FatalFailure& failure);
