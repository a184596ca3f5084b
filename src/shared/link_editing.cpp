#include "shared/link_editing.h"

LinkEditor LinkEditorSetting = LinkEditor::On;
std::int16_t MouseRight = 0;
std::int16_t EditedSlot = 0;

void ClearLinkEditing() {
    LinkEditorSetting = LinkEditor::On;
    MouseRight = 0;
    EditedSlot = 0;
}
