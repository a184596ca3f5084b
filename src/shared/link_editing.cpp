/*
 * Holds the link editor's shared globals; ClearLinkEditing repeats their initial values by hand,
 * so a changed default must be changed in both places.
 */
#include "shared/link_editing.h"

LinkEditor LinkEditorSetting = LinkEditor::On;
std::int16_t MouseRight = 0;
std::int16_t EditedSlot = 0;
std::vector<LinkChange> PendingLinkChanges;
Screen LinkSaveAsker = Screen::ReturnToDesktop;
std::optional<Failure> LinkSaveFailure;

std::string LinkFolder() { return HomeDir + "desktop\\"; }

void ClearLinkEditing() {
    LinkEditorSetting = LinkEditor::On;
    MouseRight = 0;
    EditedSlot = 0;
    PendingLinkChanges.clear();
    LinkSaveAsker = Screen::ReturnToDesktop;
    LinkSaveFailure.reset();
}
