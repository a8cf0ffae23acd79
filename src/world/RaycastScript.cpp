#include "world/RaycastScript.h"
