#include "KVRNimage/frame/KVRNimage.h"

int GetKVRNimage_version() { return 353; }
