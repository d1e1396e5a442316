// The one translation unit that compiles tinygltf. Images are never decoded or encoded by it:
// exported textures are PNG bytes made with Qt and stored in buffer views, and a reader that
// wants pixels registers its own image loader.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include "export/tinygltf_include.h"
