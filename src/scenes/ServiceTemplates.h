#pragma once
#include "platform/engine/Template.h"

// The templates of the three long-lived services, with their scene data.
namespace scenes {

pk::Template adsManagerTemplate();
pk::Template dataManagerTemplate();
pk::Template soundManagerTemplate();

}  // namespace scenes
