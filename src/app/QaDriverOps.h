#pragma once
#include "app/Driver.h"

namespace app {

// The driver's ops for QA scripts (answers besides "ok" in brackets):
//   {"op":"pose","path":P}  the object's world pose [position [x,y,z], rotation [x,y,z,w]];
//       with "position" and/or "rotation" it moves the object there first
//   {"op":"set","path":P,"component":C,"field":F,"value":V}  sets a bool, number or string
//       field ("index" picks among several C on P; no path: the one live C) [value]
//   {"op":"timescale"}, {"op":"timescale","set":S}  the game's time scale [value]
//   {"op":"app","state":"background"|"foreground"}  the platform's notice, heard at the
//       start of the next frame [paused, covered]; "covered"|"uncovered": the platform's own
//       prompt (the browser's turn-your-phone notice) over the game, no notice sent
//       [paused, covered]
//   {"op":"audio","path":P}  every audio source on P, in order [sources]; "source": an index,
//       or the name of the clip it holds, reads one [source]
//   {"op":"mixer"}  every mixer's exposed levels in dB [mixers: {name: {level: dB}}]
//   {"op":"sounds"}  clips started (played or one-shot) since the last read [started, lost]
// and the "AppOpenAdManager" service for "get" and "call".
void installQaOps(Driver& driver);

}  // namespace app
