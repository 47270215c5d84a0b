#pragma once

#include "PublishedFrame.h"
#include "StatusState.h"

// Copies the processor's published analysis into the editor's status: the engine's frame whole,
// as one block left it, and the processor's own values beside it.
void copyPublished(const PublishedFrame&, qmui::StatusState&);
