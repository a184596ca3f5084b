#pragma once

// Reads desktop\1.lnk to 40.lnk into LinkTable, one progress step each.
void LoadLinks();
