#pragma once

#include "PublishedFrame.h"
#include "StatusState.h"

// Copies the processor's published analysis into the editor's status, one atomic load per field.
// Fields may come from two consecutive blocks; each is shown as its own latest value.
void copyPublished(const PublishedFrame&, qmui::StatusState&);
