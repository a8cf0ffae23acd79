// The stb functions the engine uses: natively they come from Debian's libstb, here they are
// compiled in.
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
