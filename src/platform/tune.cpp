// PlayTune: the music macro language of the PC speaker, as far as the shell
// needs it and a little beyond (octaves, tempo, pauses, dots, articulation).
#include <cctype>
#include <cmath>

#include "platform/minute_event.h"
#include "platform/runtime.h"

namespace {

struct TuneState {
    int octave = 4;
    int length = 4;            // 1/length of a whole note
    int tempo = 120;           // quarter notes a minute
    double articulation = 7.0 / 8.0;
};

int readNumber(const std::string& notes, std::size_t& i, int fallback) {
    if (i >= notes.size() || !std::isdigit(static_cast<unsigned char>(notes[i]))) return fallback;
    int value = 0;
    while (i < notes.size() && std::isdigit(static_cast<unsigned char>(notes[i])) && value < 100000)
        value = value * 10 + (notes[i++] - '0');
    return value;
}

// Equal temperament from a = 1760 Hz in octave 4, rounded to whole hertz
// (c 1047, d 1175, ... b 1976).
double pitchHz(int semitone, int octave) {
    return std::round(1760.0 * std::pow(2.0, (semitone - 9) / 12.0 + (octave - 4)));
}

}  // namespace

void PlayTune(const std::string& notes, Where where) {
    platform::enterOperation(where);
    platform::Runtime& r = platform::runtime();
    platform::MinuteHold hold(r);

    static constexpr int kSemitones[7] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
    TuneState state;
    machine::Nanoseconds at = r.machine.now();
    std::size_t i = 0;
    auto wholeNoteSeconds = [&] { return 240.0 / state.tempo; };
    while (i < notes.size()) {
        char c = static_cast<char>(std::tolower(static_cast<unsigned char>(notes[i++])));
        if (c >= 'a' && c <= 'g') {
            int semitone = kSemitones[c - 'a'];
            if (i < notes.size() && (notes[i] == '#' || notes[i] == '+')) ++semitone, ++i;
            else if (i < notes.size() && notes[i] == '-') --semitone, ++i;
            int length = readNumber(notes, i, state.length);
            double seconds = wholeNoteSeconds() / std::max(1, std::min(length, 64));
            for (double dot = seconds / 2; i < notes.size() && notes[i] == '.'; ++i, dot /= 2) seconds += dot;
            int octave = state.octave + (semitone < 0 ? -1 : semitone > 11 ? 1 : 0);
            machine::Nanoseconds duration = machine::secondsToNanoseconds(seconds);
            r.machine.speaker.tone(pitchHz((semitone + 12) % 12, octave), at,
                                   machine::secondsToNanoseconds(seconds * state.articulation));
            at += duration;
        } else if (c == 'p' || c == 'r') {
            int length = readNumber(notes, i, state.length);
            at += machine::secondsToNanoseconds(wholeNoteSeconds() / std::max(1, std::min(length, 64)));
        } else if (c == 'l') {
            state.length = std::max(1, std::min(readNumber(notes, i, state.length), 64));
        } else if (c == 'o') {
            state.octave = std::max(0, std::min(readNumber(notes, i, state.octave), 6));
        } else if (c == 't') {
            state.tempo = std::max(32, std::min(readNumber(notes, i, state.tempo), 255));
        } else if (c == '>') {
            state.octave = std::min(state.octave + 1, 6);
        } else if (c == '<') {
            state.octave = std::max(state.octave - 1, 0);
        } else if (c == 'm' && i < notes.size()) {
            char kind = static_cast<char>(std::tolower(static_cast<unsigned char>(notes[i++])));
            if (kind == 'n') state.articulation = 7.0 / 8.0;
            else if (kind == 'l') state.articulation = 1.0;
            else if (kind == 's') state.articulation = 3.0 / 4.0;
        }
    }
    // Keys typed meanwhile stay in the buffer; the minute event waits.
    platform::waitUntil(at, host::InputDelivery::Deliver);
    platform::noteActivity();
}
