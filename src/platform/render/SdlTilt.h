#pragma once

namespace pk {

// The windowed build's motion sensor: the first accelerometer SDL finds (a phone's, else a
// game controller's), read into Tilt once a frame. Without one Tilt keeps no reading.
class SdlTilt {
public:
    static bool open();
    static void read();
    static void close();
};

}  // namespace pk
