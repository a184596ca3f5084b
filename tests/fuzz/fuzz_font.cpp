// A font file as the shell loads it, and text drawn with it: every code,
// and a caption running off the screen's edge, with and without a column
// gap.
#include <cstdint>
#include <span>
#include <string>

#include "fuzz_platform.h"
#include "platform/dos_services.h"
#include "toolkit/font_renderer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Platform& p = fuzz::platformForRun();
    p.writeFile("TESSARIN/Plume.qbf", {data, size});
    try {
        p.startInput();
        LoadFont("C:\\TESSARIN\\PLUME.QBF", 2);
        std::string everyCode;
        for (int c = 1; c < 256; ++c) everyCode.push_back(static_cast<char>(c));
        DrawText(everyCode, 0, 0, 15, 2, 0);
        DrawText("Loading desktop", 600, 470, 3, 2, 1);
    } catch (const FatalFailure&) {
    } catch (const ProgramEnd&) {
    }
    return 0;
}
