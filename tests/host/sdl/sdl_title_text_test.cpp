// The window's title in UTF-8: host paths pass as they are, DOS text in code
// page 437 is converted.
#include "host/sdl/title_text.h"

#include <gtest/gtest.h>

namespace {

TEST(TitleText, KeepsUtf8AndConvertsCodePage437) {
    struct Case {
        const char* text;
        const char* title;
    };
    const Case cases[] = {
        {"File not found in LoadLinks", "File not found in LoadLinks"},
        {"/home/j\xc3\xa9r\xc3\xb4me/drive-c", "/home/j\xc3\xa9r\xc3\xb4me/drive-c"},  // UTF-8 stays
        {"C:\\CAF\x82\\1.lnk", "C:\\CAF\xc3\xa9\\1.lnk"},                              // code page 437 é
        {"\xc4\xcd box", "\xe2\x94\x80\xe2\x95\x90 box"},                              // not UTF-8 together
        {"\xe2\x94", "\xce\x93\xc3\xb6"},                                              // a cut sequence
        {"\xed\xa0\x80", "\xcf\x86\xc3\xa1\xc3\x87"},                                  // a surrogate is no UTF-8
    };
    for (const Case& c : cases) EXPECT_EQ(host::titleUtf8(c.text), c.title) << c.text;
}

}  // namespace
