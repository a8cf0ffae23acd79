#pragma once

namespace pk {
class SceneObject;
}

namespace scenes {

// Builds under `preview` the driving controls as a level draws them, from
// data/screens/Controls.json, for the control layout editor: both canvases ("KestrelCanvasRHS"
// and "KestrelCanvas") with their pictures and labels but nothing that drives, and the header
// (hidden: only its boxes count, as the place no control may cover). Each control's box gets
// an invisible "Grip" over it, a hold button the editor drags it by.
void buildLayoutPreview(pk::SceneObject& preview);

}  // namespace scenes
