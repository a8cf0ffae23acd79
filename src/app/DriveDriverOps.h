#pragma once

namespace app {
class Driver;

// The driver's "drive" op: sets the player car's pedals, steering, handbrake and gear.
void installDriveOps(Driver& driver);

}  // namespace app
