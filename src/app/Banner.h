#pragma once

#include "platform/Scene.h"

namespace surati {

// The simulated banner's look: a light plate that says "advert", under the
// place and hit box the network gives it (SimulatedAdSettings::bannerLook).
void dressBanner(platform::Node banner);

}  // namespace surati
