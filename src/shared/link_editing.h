#pragma once
// The shared state of the link editor, which works beside the desktop on
// the right mouse button: whether it is on, the right button as the main
// loop read it last, and the slot the editor works on.
#include <cstdint>

enum class LinkEditor { On, Off };

// Off for a kiosk (--no-link-editor): the right button does nothing.
extern LinkEditor LinkEditorSetting;
// -1 when the right button was down at the main loop's last poll, else 0.
extern std::int16_t MouseRight;
// The slot (1-40) a right click opened the link menu for.
extern std::int16_t EditedSlot;

// As at program start, the setting included.
void ClearLinkEditing();
