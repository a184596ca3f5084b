/*
 * Turns link slots into file texts and replaces the changed files together. SaveLinks takes the
 * pending changes, writes them and picks the next screen by the result.
 */
#include "startup/link_writer.h"

#include <cassert>

#include "platform/dos_services.h"
#include "startup/link_files.h"

namespace {

constexpr const char* kLineEnd = "\r\n";

}  // namespace

std::string LinkFileText(const LinkSlot& slot) {
    if (!slot.used) return std::string("n") + kLineEnd;
    // The check exists only in builds with assert enabled; without it the loop variable is unused,
    // hence the attribute.
    for ([[maybe_unused]] const std::string* text : {&slot.caption, &slot.directory, &slot.command})
        assert(text->find('\r') == std::string::npos && "a link's text holds a carriage return");
    return std::string("y") + kLineEnd + slot.caption + kLineEnd + slot.directory + kLineEnd + slot.command + kLineEnd;
}

std::optional<Failure> WriteLinks(const std::vector<LinkChange>& changes) {
    std::vector<FileText> files;
    for (const LinkChange& change : changes) files.push_back({LinkFilePath(change.slot), LinkFileText(change.link)});
    return ReplaceFiles(files);
}

Screen SaveLinks() {
    const std::vector<LinkChange> changes = std::move(PendingLinkChanges);
    // A moved-from vector has unspecified contents, so only this guarantees an empty list after a
    // successful save.
    PendingLinkChanges.clear();
    LinkSaveFailure = WriteLinks(changes);
    if (LinkSaveFailure) {
        // The asker shows its changes again with the failure.
        PendingLinkChanges = changes;
        return LinkSaveAsker;
    }
    ReloadLinks();
    return Screen::ReturnToDesktop;
}
