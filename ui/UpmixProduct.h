#pragma once

#include "BrandPanel.h"

namespace qmui
{
// Skyfold as the brand panel presents it.
Product upmixProduct();
} // namespace qmui
