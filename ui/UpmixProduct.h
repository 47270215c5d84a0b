#pragma once

#include "BrandPanel.h"

namespace skyfold::ui
{
// Skyfold as the brand panel presents it.
Product upmixProduct();
} // namespace skyfold::ui
