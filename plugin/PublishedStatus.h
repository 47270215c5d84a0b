#pragma once

#include "PublishedFrame.h"
#include "StatusState.h"

namespace skyfold::plugin
{

// Copies the processor's published analysis into the editor's status: the engine's frame whole,
// as one block left it, and the processor's own values beside it.
void copyPublished(const PublishedFrame&, ui::StatusState&);

} // namespace skyfold::plugin
